import { afterEach, describe, expect, it, vi } from 'vitest';
import { invalidateProfiles, profileReadings, storeProfileReading } from '../../../services/cache/profileReadings';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { normaliseProfile, profileAnswerSchema } from './profileAnswer';
import { ageBadge, profileTabs } from './profileFacts';
import { profileDecor } from './ProfileDecor';
import { fetchProfile, profileKey, readingSuffices } from './profileLoad';

const read = (answer: unknown) => normaliseProfile(profileAnswerSchema.parse(answer));
const outcome = (body: unknown, status = 200): RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: null });

describe('profile answer', () => {
  it.each([
    ['a server avatar of "" hides the avatar', { avatar: '/uploads/a.png', guildLook: { avatar: '' } }, { avatar: null }],
    ['a null server avatar shows the account one', { avatar: '/uploads/a.png', guildLook: { avatar: null } }, { avatar: '/uploads/a.png' }],
    ['a server frame of "" takes the frame off, apart from the account frame', { frame: 'эфир', guildLook: { frame: '' } }, { frame: 'эфир', guildFrame: null }],
    ['a banner colour without "#" is ignored', { bannerColor: 'ff0000' }, { bannerColor: null }],
    ['a banner colour with "#" is kept', { bannerColor: '#ff0000' }, { bannerColor: '#ff0000' }],
    ['a card effect that is a frame key is ignored', { profileEffect: 'эфир' }, { profileEffect: null }],
    ['a banner outside the uploads is ignored', { banner: 'javascript:alert(1)' }, { banner: null }],
  ])('%s', (_, answer, expected) => {
    expect(read(answer)).toMatchObject(expected);
  });

  it('drops the subscription badge of a limited profile', () => {
    const tenure = { since: null, tier: 0, nextAt: null };
    expect(read({ subscriptionTenure: tenure }).subscriptionTenure).toEqual(tenure);
    expect(read({ subscriptionTenure: tenure, limited: true }).subscriptionTenure).toBeNull();
  });
});

describe('profile loading', () => {
  afterEach(() => {
    invalidateProfiles();
    vi.useRealTimers();
  });

  it('shares one request per key and asks again only after 5 s unless presence keeps the reading fresh', async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const request = vi.fn(async () => outcome({ name: 'Аня' }));
    const key = profileKey('u1', 'g1');
    const [first, second] = await Promise.all([fetchProfile(key, '/p', request), fetchProfile(key, '/p', request)]);
    expect(request).toHaveBeenCalledTimes(1);
    expect(first).toEqual(second);
    vi.advanceTimersByTime(4_999);
    expect(readingSuffices(key, false)).toBe(true);
    vi.advanceTimersByTime(1);
    expect(readingSuffices(key, false)).toBe(false);
    expect(readingSuffices(key, true)).toBe(true);
    vi.advanceTimersByTime(55_000);
    expect(readingSuffices(key, true)).toBe(false);
  });

  it('does not keep an answer that arrives after the readings were invalidated, nor a malformed one', async () => {
    let answer!: (value: RequestOutcome) => void;
    const pending = fetchProfile('u2:', '/p', () => new Promise((done) => (answer = done)));
    invalidateProfiles();
    answer(outcome({ name: 'Боря' }));
    expect((await pending).ok).toBe(true);
    expect(profileReadings.has('u2:')).toBe(false);
    const bad = await fetchProfile('u3:', '/p', async () => outcome({ guildIds: 'не список' }));
    expect(bad).toEqual({ ok: false, text: 'Не удалось загрузить данные. Попробуйте ещё раз.' });
    storeProfileReading('u4:', read({}));
    expect(readingSuffices('u4:', false)).toBe(true);
  });
});

describe('profile facts', () => {
  it('offers no board tab on a limited profile and counts mutual people and servers in Russian', () => {
    const board = JSON.stringify([{ type: 'favorite', games: [{ appId: '10', name: 'Игра' }] }]);
    const full = read({ profileWidgets: board, mutualFriends: [1, 2, 3].map((n) => ({ steamId64: `p${n}`, name: `П${n}` })), guildIds: ['g1', 'g2', 'чужой'] });
    expect(profileTabs(full, ['g1', 'g2']).map((tab) => tab.label)).toEqual(['Активность', 'Доска', '3 общих друга', '2 общих сервера']);
    const limited = read({ profileWidgets: board, limited: true, tenure: true, createdAt: '2020-01-01T00:00:00.000Z' });
    expect(profileTabs(limited, []).map((tab) => tab.id)).toEqual(['activity']);
    expect(ageBadge(read({ tenure: true, createdAt: '2020-01-01T00:00:00.000Z' }), Date.parse('2023-01-01'))).toEqual({ short: '3 года', name: 'Три года на площадке · значок подписки' });
    expect(ageBadge(read({ createdAt: '2020-01-01T00:00:00.000Z' }))).toBeNull();
  });
});

describe('card decoration', () => {
  it.each([
    ['a bright top colour makes a light card', 'theme:#f0f0f0,#202020', '#ffffff', 'light'],
    ['a dark top colour makes a dark card', 'theme:#303030,#f0f0f0', '#111214', 'dark'],
  ])('%s', (_, background, base, scheme) => {
    const decor = profileDecor(background, 'ash');
    expect([decor.vars['--pc-base'], decor.vars['color-scheme']]).toEqual([base, scheme]);
    expect(decor.attrs).toHaveProperty('data-цветная-тема');
  });

  it('marks a collection card ash under the light app theme and draws nothing for an unknown background', () => {
    expect(profileDecor('студия', 'light').attrs).toEqual({ 'data-фон-профиля': 'студия', 'data-тема': 'ash' });
    expect(profileDecor('theme:#GGGGGG,#000000', 'ash')).toEqual({ vars: {}, attrs: {} });
  });
});
