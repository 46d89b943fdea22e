import { describe, expect, it } from 'vitest';
import { scripted } from '../../../services/api/scriptedRequestForTests';
import { ПУСТОЙ_ОБЛИК_СЕРВЕРА } from '../../../shared/serverLook';
import { savePlan } from '../editor/accountDraft';
import { saveGuildLook } from './guildLookRequests';
import { localLookRefusal, removedHere, sentForm, withGuildField, type GuildRights, type GuildSaved } from './memberLook';

const saved: GuildSaved = { ...ПУСТОЙ_ОБЛИК_СЕРВЕРА, pronouns: 'он', nickname: null };
const all: GuildRights = { look: true, frame: true, nameplate: true, nameStyle: true, decor: true, nickname: true };

describe('a server look draft', () => {
  it('sends spaces in the pronouns as null, back to the account pronouns', () => {
    expect(sentForm(withGuildField({}, saved, 'pronouns', '   '))).toEqual({ pronouns: null });
    expect(withGuildField({}, saved, 'pronouns', ' он ')).toEqual({});
  });

  it('hides a decoration only when the account wears one', () => {
    expect([removedHere(true), removedHere(false)]).toEqual(['', null]);
  });

  it.each([
    [{ bio: null, frame: null }, { ...all, look: false }, null],
    [{ bio: 'x' }, { ...all, look: false }, 'guild-look-locked'],
    [{ frame: '' }, { ...all, frame: false }, 'frame-locked'],
    [{ profileEffect: 'x' }, { ...all, decor: false }, 'decor-locked'],
    [{ nameStyle: 'x', bio: 'y' }, all, null],
  ])('refuses %o locally as the service would', (body, can, code) => {
    expect(localLookRefusal(body, can)).toBe(code);
  });

  it('tells a lost look save apart from a refusal and still saves the nickname', async () => {
    scripted.clear();
    scripted.answer('PATCH /api/guilds/g1/members/me/look', { status: 503, body: {} });
    scripted.answer('PATCH /api/guilds/g1/members/u1/nickname', { status: 200, body: { nickname: 'Ник' } });
    const result = await saveGuildLook(scripted.request, 'g1', 'u1', { bio: 'x', nickname: ' Ник ' }, saved, all, () => true);
    expect(result?.messages).toEqual(['Не удалось сохранить. Попробуйте ещё раз немного позже.']);
    expect(result?.saved).toMatchObject({ bio: null, nickname: 'Ник' });
    expect(scripted.sent.at(-1)?.body).toEqual({ nickname: 'Ник' });
  });
});

describe('the account save plan', () => {
  it('sends the Steam picture chosen again as no own avatar, and trims the pronouns', () => {
    const user = { steamId64: 's', name: 'S', avatar: '/uploads/own.webp', avatarSteam: '/m/steam.webp', status: 'online', provider: 'steam' };
    expect(savePlan({ лицо: '/m/steam.webp', обращение: ' она ', имя: 'нельзя' }, user)).toEqual({ profile: { avatar: null }, settings: { pronouns: 'она' } });
  });
});
