import { describe, expect, it } from 'vitest';
import {
  guildJoinSettingsSchema,
  guildOverviewConfirmationSchema,
  guildProfileEditSchema,
  guildProfileFieldsSchema,
  guildProfileMediaReceiptSchema,
  publicGuildTagSchema,
  readGuildOverviewConfirmation,
  readGuildOverviewResponse,
  sameGuildOverview,
  visibleGuildProfile,
  EMPTY_GUILD_PROFILE,
  guildAutomodExpectedSchema,
  readRoleEditResponse,
  readRoleList,
} from './index';
import { GUILD_TEMPLATES, guildTemplate, templateSize } from '../guildTemplates';
import { TEMPLATE_MAX_CATEGORIES, TEMPLATE_MAX_CHANNELS } from '../limits';

const overview = {
  name: 'Клуб',
  icon: null,
  systemChannelId: null,
  afkChannelId: null,
  afkTimeoutSecs: 300,
  memberListLabel: null,
  verification: 'open',
  boostGoal: 0,
  boostBarShown: false,
};

describe('overview edits', () => {
  it('treats an absent notification level as "all"', () => {
    expect(sameGuildOverview(overview, { ...overview, defaultNotificationLevel: 'all' })).toBe(true);
    expect(sameGuildOverview(overview, { ...overview, defaultNotificationLevel: 'mentions' })).toBe(false);
  });

  it.each([
    ['a read of that server', { guildId: 'g1', overview, expected: overview }, 'g1', true],
    ['a read of another server', { guildId: 'g2', overview, expected: overview }, 'g1', false],
    ['a read whose overview moved past what it expected', { guildId: 'g1', overview: { ...overview, name: 'Другое' }, expected: overview }, 'g1', false],
    ['a record with an unknown field', { guildId: 'g1', overview, expected: overview, extra: 1 }, 'g1', false],
  ])('reads %s: %s', (_, reply, guildId, accepted) => {
    expect(readGuildOverviewResponse(reply, guildId) !== null).toBe(accepted);
  });

  it('confirms an edit only when every patched value came back', () => {
    const changed = { ...overview, name: 'Новый' };
    const reply = { guildId: 'g1', overview: changed, expected: changed, ok: true };
    expect(guildOverviewConfirmationSchema.safeParse(reply).success).toBe(true);
    expect(readGuildOverviewConfirmation(reply, 'g1', { name: 'Новый' })).not.toBeNull();
    expect(readGuildOverviewConfirmation(reply, 'g1', { name: 'Новый', boostGoal: 5 })).toBeNull();
    expect(readGuildOverviewConfirmation({ ...reply, ok: false }, 'g1', { name: 'Новый' })).toBeNull();
  });
});

describe('server profile', () => {
  it('cleans the description and refuses repeated traits', () => {
    const parsed = guildProfileFieldsSchema.safeParse({ ...EMPTY_GUILD_PROFILE, description: '  привет\u200b ', traits: ['игры', 'мемы'] });
    expect(parsed.success && parsed.data.description).toBe('привет');
    expect(guildProfileFieldsSchema.safeParse({ ...EMPTY_GUILD_PROFILE, traits: ['игры', 'игры'] }).success).toBe(false);
    expect(guildProfileFieldsSchema.safeParse({ ...EMPTY_GUILD_PROFILE, traits: ['a', 'b', 'c', 'd', 'e', 'f'] }).success).toBe(false);
  });

  it('needs a non-empty patch and a positive expected revision', () => {
    expect(guildProfileEditSchema.safeParse({ expectedRevision: 1, patch: {} }).success).toBe(false);
    expect(guildProfileEditSchema.safeParse({ expectedRevision: 0, patch: { private: false } }).success).toBe(false);
    expect(guildProfileEditSchema.safeParse({ expectedRevision: 3, patch: { private: false } }).success).toBe(true);
  });

  const receipt = (kind: string, width: number, height: number) => ({
    guildId: 'g1',
    nonce: 'a'.repeat(32),
    kind,
    url: `/uploads/${'b'.repeat(32)}.webp`,
    thumbUrl: `/uploads/${'b'.repeat(32)}_t.webp`,
    width,
    height,
    bytes: 1000,
  });
  it.each([
    ['banner', 1920, 1080, true],
    ['banner', 1280, 720, false],
    ['animatedBanner', 640, 360, true],
    ['animatedBanner', 648, 364.5, false],
    ['animatedBanner', 1920, 1080, false],
  ])('a %s receipt of %i × %s is accepted: %s', (kind, width, height, accepted) => {
    expect(guildProfileMediaReceiptSchema.safeParse(receipt(kind, width, height)).success).toBe(accepted);
  });

  it('hides pictures above the server level and an animation without a banner', () => {
    const profile = { banner: '/uploads/b.webp', animatedBanner: '/uploads/a.webp', inviteSplash: '/uploads/s.webp' };
    expect(visibleGuildProfile(profile, 'без буста')).toEqual({ banner: null, animatedBanner: null, inviteSplash: null });
    expect(visibleGuildProfile(profile, 'буст 2')).toEqual({ ...profile, animatedBanner: null });
    expect(visibleGuildProfile(profile, 'буст 3')).toEqual(profile);
    expect(visibleGuildProfile(profile, 'буст 9')).toEqual({ banner: null, animatedBanner: null, inviteSplash: null });
  });
});

describe('public server tag', () => {
  const tag = (config: Record<string, unknown>) => publicGuildTagSchema.safeParse({ guildId: 'g1', identityVersion: 1, revision: 1, config: { icon: 'leaf', ...config } });
  it('normalises the letters and limits them to four', () => {
    const parsed = tag({ text: ' ｑｖ1 ' });
    expect(parsed.success && parsed.data.config.text).toBe('QV1');
    expect(tag({ text: 'ПЯТЬ!' }).success).toBe(false);
    expect(tag({ text: 'ABCDE' }).success).toBe(false);
  });
  it('refuses colours unreadable on either backdrop', () => {
    const parsed = tag({ text: 'A', color: '#2691C4' });
    expect(parsed.success && parsed.data.config.color).toBe('#2691c4');
    expect(tag({ text: 'A', color: '#ffffff' }).success).toBe(false);
    expect(tag({ text: 'A', color: '#000000' }).success).toBe(false);
    expect(tag({ text: 'A', font: 'обычный' }).success).toBe(false);
  });
});

describe('join settings', () => {
  const settings = { mode: 'apply', discoverable: false, widget: false, rules: ['Будьте вежливы'], questions: [], onboarding: [] };
  it.each([
    ['valid settings', settings, true],
    ['an empty rule after cleaning', { ...settings, rules: ['\u200b '] }, false],
    ['two questions with one id', { ...settings, questions: [{ kind: 'short', id: 'q1', prompt: 'Кто вы?', required: true }, { kind: 'paragraph', id: 'q1', prompt: 'Зачем?', required: false }] }, false],
    ['a choice question with one choice', { ...settings, questions: [{ kind: 'choice', id: 'q1', prompt: 'Что?', required: true, multi: false, choices: ['одно'] }] }, false],
    ['an item id with capitals', { ...settings, questions: [{ kind: 'short', id: 'Q1', prompt: 'Кто?', required: true }] }, false],
    ['onboarding options with one id twice', { ...settings, onboarding: [{ id: 'o1', prompt: 'Роли', multi: true, required: false, options: [{ id: 'a', label: 'A', roleIds: [] }, { id: 'a', label: 'B', roleIds: [] }] }] }, false],
  ])('%s: %s', (_, value, accepted) => {
    expect(guildJoinSettingsSchema.safeParse(value).success).toBe(accepted);
  });
  it('cuts an over-long rule to its bound instead of refusing it', () => {
    const parsed = guildJoinSettingsSchema.safeParse({ ...settings, rules: ['п'.repeat(400)] });
    expect(parsed.success && parsed.data.rules[0].length).toBe(300);
  });
});

describe('templates and word-filter digest', () => {
  it('keeps every template within what one creation makes, falling back to the first', () => {
    for (const template of GUILD_TEMPLATES) {
      const size = templateSize(template);
      expect(template.categories.length).toBeLessThanOrEqual(TEMPLATE_MAX_CATEGORIES);
      expect(size.text + size.voice).toBeLessThanOrEqual(TEMPLATE_MAX_CHANNELS);
    }
    expect(templateSize(guildTemplate('club'))).toEqual({ text: 5, voice: 2 });
    expect(guildTemplate('нет такого').id).toBe('blank');
  });
  it('accepts a 64-hex digest or null', () => {
    expect(guildAutomodExpectedSchema.safeParse('f'.repeat(64)).success).toBe(true);
    expect(guildAutomodExpectedSchema.safeParse(null).success).toBe(true);
    expect(guildAutomodExpectedSchema.safeParse('F'.repeat(64)).success).toBe(false);
  });
});

describe('role edit replies', () => {
  const role = { id: 'r1', guildId: 'g1', name: 'Модератор', color: '#aabbcc', position: 3, permissions: 8 };
  const expected = { name: 'Модератор', color: '#aabbcc', permissions: 8, hoist: false, mentionable: false, style: 'одноцветный', colorSecondary: null };
  it.each([
    ['an absent hoist confirms an expected false', { role, expected }, true],
    ['a saved style is what the editor chose', { role: { ...role, style: 'одноцветный', styleSaved: 'голограмма' }, expected: { ...expected, style: 'голограмма' } }, true],
    ['another name', { role: { ...role, name: 'Админ' }, expected }, false],
    ['a role of another server', { role: { ...role, guildId: 'g2' }, expected }, false],
    ['no expected snapshot', { role }, false],
  ])('%s', (_, reply, confirmed) => {
    expect(readRoleEditResponse(reply, 'g1', 'r1') !== null).toBe(confirmed);
  });
});

describe('role lists', () => {
  const role = (id: string, change: Record<string, unknown> = {}) => ({ id, guildId: 'g1', name: id, color: null, position: 1, permissions: 0, ...change });
  it.each([
    ['a role of another server', { roles: [role('a'), role('b', { guildId: 'g2' })] }],
    ['a repeated id', { roles: [role('a'), role('a')] }],
    ['a role without an id', { roles: [role('')] }],
    ['a malformed colour', { roles: [role('a', { color: 'red' })] }],
    ['no list at all', { roles: null }],
  ])('refuses the whole list for %s', (_name, body) => {
    expect(readRoleList(body, 'g1')).toBeNull();
  });
  it('reads a well-formed list whole', () => {
    expect(readRoleList({ roles: [role('a'), role('b')] }, 'g1')?.map((item) => item.id)).toEqual(['a', 'b']);
  });
});
