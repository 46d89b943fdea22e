import { describe, expect, it } from 'vitest';
import { loginBody, profileSharePageSchema, registerBody, userSettingsSchema } from './index';
import { parseProfileWidgets } from '../profileWidgets';
import { isLocalGameId, ключМестнойИгры, объединитьИгры, однаИЖеИгра } from '../games';
import { наложитьОблик, обликДляКарточки, сменитьОбликСтроки, сменитьОбщийОблик } from '../serverLook';
import { НАСТРОЙКИ_ЦЕЛИКОМ, ПОЛЯ_НАСТРОЕК, ПОЛЯ_ПОЛЬЗОВАТЕЛЯ } from '../userFields';
import { profileShareCardSchema } from './profileShare';

describe('profile widgets', () => {
  const game = (appId: string, name = 'Игра') => ({ appId, name });
  it.each([
    ['nothing', '', []],
    ['an empty list', '[]', []],
    ['one favourite', JSON.stringify([{ type: 'favorite', games: [game('570')] }]), [{ type: 'favorite', games: [game('570')] }]],
    ['two playing widgets', JSON.stringify([{ type: 'playing', games: [] }, { type: 'playing', games: [] }]), null],
    ['two favourite games', JSON.stringify([{ type: 'favorite', games: [game('1'), game('2')] }]), null],
    ['a repeated game', JSON.stringify([{ type: 'playing', games: [game('1'), game('1', 'Другая')] }]), null],
    ['a local game id', JSON.stringify([{ type: 'wishlist', games: [game('local:my game-1.2')] }]), [{ type: 'wishlist', games: [game('local:my game-1.2')] }]],
    ['a name that cleaning would change', JSON.stringify([{ type: 'playing', games: [game('1', ' Игра')] }]), null],
    ['text that is not JSON', '[{', null],
    ['a text over 4096 characters', ' '.repeat(4097), null],
  ])('%s', (_, text, widgets) => {
    expect(parseProfileWidgets(text)).toEqual(widgets);
  });
});

describe('games', () => {
  it('gives a local id independent of the case of the name', () => {
    const id = ключМестнойИгры('Моя Игра');
    expect(id).toMatch(/^local:[0-9a-f]{12}$/);
    expect(ключМестнойИгры('моя игра')).toBe(id);
    expect(isLocalGameId(id)).toBe(true);
    expect(ключМестнойИгры('я'.repeat(100))).toMatch(/^local:/);
  });
  it('takes one name for a prefix of the other only from four characters on', () => {
    expect(однаИЖеИгра({ name: 'Dota 2' }, { name: 'dota2' })).toBe(true);
    expect(однаИЖеИгра({ name: 'Civilization VI' }, { name: 'Civ' })).toBe(false);
    expect(однаИЖеИгра({ name: 'Terraria' }, { name: 'Terr' })).toBe(true);
  });
  it('merges own and detected games, dropping launchers unless nothing else is left', () => {
    const mine = [{ appId: 'local:aaaaaaaaaaaa', name: 'Terraria' }];
    const detected = [{ appId: '105600', name: 'Terraria' }, { appId: '1', name: 'Steam' }, { appId: '2', name: 'Factorio' }];
    expect(объединитьИгры(mine, detected)).toEqual([{ appId: '105600', name: 'Terraria' }, { appId: '2', name: 'Factorio' }]);
    expect(объединитьИгры([], [{ appId: '1', name: 'Steam' }])).toEqual([{ appId: '1', name: 'Steam' }]);
  });
});

describe('server look', () => {
  const member = { id: 'm', avatar: '/own.webp', frame: 'gold', nameplate: null, nameStyle: null };
  it('lays a look over the own appearance and takes it off without loss', () => {
    const looked = наложитьОблик({ ...member, look: { avatar: '/guild.webp', frame: '' } });
    expect(looked).toMatchObject({ avatar: '/guild.webp', frame: null, общий: { avatar: '/own.webp', frame: 'gold' } });
    const bare = сменитьОбликСтроки(looked, null);
    expect(bare).toEqual(member);
    const changed = сменитьОбщийОблик(looked, { frame: 'silver' });
    expect(changed).toMatchObject({ avatar: '/guild.webp', frame: null, общий: { frame: 'silver' } });
    expect(сменитьОбликСтроки(changed, null).frame).toBe('silver');
  });
  it('shows only the list fields on a limited card and never the nameplate', () => {
    const profile = { avatar: '/a.webp', bio: 'о себе', nameplate: 'x', banner: null };
    expect(обликДляКарточки(profile, true)).toEqual({ avatar: '/a.webp', bio: 'о себе' });
    expect(обликДляКарточки(profile, false)).toEqual({ avatar: '/a.webp' });
  });
});

describe('settings rules without the schema library agree with the schema', () => {
  it.each([
    ['chatFontPx', 12],
    ['chatFontPx', 25],
    ['chatFontPx', 12.5],
    ['theme', 'onyx'],
    ['theme', 'dark'],
    ['soundboardVolume', 0.5],
    ['soundboardVolume', Number.NaN],
    ['manualStatus', null],
    ['manualStatus', 'offline'],
    ['invisibleUntil', 0],
    ['bannerColor', ''],
    ['bannerColor', '#12345'],
    ['bio', 'строка\nвторая'],
    ['bio', 'я'.repeat(301)],
    ['pronouns', 'он/его'],
    ['soundFavorites', ['b:horn', 'g1:s1']],
    ['soundFavorites', ['B:horn']],
    ['customStatus', { text: '  занят  ', emoji: '🔥' }],
    ['customStatus', { text: 'x', emoji: 'abc' }],
    ['customStatus', null],
    ['banner', `/uploads/${'a'.repeat(32)}.webp`],
    ['banner', '/uploads/x.png'],
    ['wishlist', ['shield', 'shield', 'cape']],
    ['profileWidgets', '[]'],
    ['profileWidgets', '[1]'],
    ['dmClosedGuilds', ['x'.repeat(65)]],
  ])('%s = %j', (key, value) => {
    const schema = userSettingsSchema.safeParse({ [key]: value });
    const plain = ПОЛЯ_НАСТРОЕК[key].safeParse(value);
    expect(plain.success).toBe(schema.success);
    if (schema.success && plain.success) expect(plain.data).toEqual((schema.data as Record<string, unknown>)[key]);
  });

  it('refuses the whole settings object for one bad key and drops unknown ones', () => {
    expect(НАСТРОЙКИ_ЦЕЛИКОМ.safeParse({ theme: 'ash', neu: 1 })).toEqual({ success: true, data: { theme: 'ash' } });
    expect(НАСТРОЙКИ_ЦЕЛИКОМ.safeParse({ theme: 'ash', uiScale: 10 }).success).toBe(false);
  });

  it.each([
    ['steamId64', 'u0123456789abcdef', true],
    ['steamId64', '123', false],
    ['avatar', ' https://x.test/a\n.png ', true],
    ['avatar', 'не адрес', false],
    ['ceilings', { 'сообщений в минуту': 5 }, true],
    ['ceilings', JSON.parse('{"__proto__": 5}'), false],
    ['ceilings', { x: 0 }, false],
  ])('user field %s = %j accepted: %s', (field, value, accepted) => {
    expect(ПОЛЯ_ПОЛЬЗОВАТЕЛЯ[field].safeParse(value).success).toBe(accepted);
  });
});

describe('profile share and account bodies', () => {
  const user = { steamId64: '76561198000000001', name: 'Алиса', avatar: null, username: null, frame: null, nameStyle: null, badge: null, guildTag: null };
  it('needs the card id to be the person shown and distinct cards on a page', () => {
    expect(profileShareCardSchema.safeParse({ state: 'limited', id: user.steamId64, user }).success).toBe(true);
    expect(profileShareCardSchema.safeParse({ state: 'limited', id: '76561198000000002', user }).success).toBe(false);
    const card = { state: 'unavailable', id: user.steamId64 };
    expect(profileSharePageSchema.safeParse({ cards: [card, card] }).success).toBe(false);
  });
  it('registers only with the terms accepted and signs in with bounded fields', () => {
    const body = { username: 'alice', displayName: 'Алиса', email: 'a@example.test', password: 'пароль-алисы', acceptedTerms: true, legalVersion: '2026-09-27' };
    expect(registerBody.safeParse(body).success).toBe(true);
    expect(registerBody.safeParse({ ...body, acceptedTerms: false }).success).toBe(false);
    expect(registerBody.safeParse({ ...body, password: 'short' }).success).toBe(false);
    expect(loginBody.safeParse({ identifier: 'al', password: 'x' }).success).toBe(false);
  });
});
