// Wire records of people: identities, the signed-in user and settings, members, direct-message
// summaries, badges and the privacy rules page and service share.
import { z } from 'zod';
import { BOT_USER_ID, codePoints, hexColor, UPLOAD_PATH, uploadPathSchema } from './common';
import { displayNameSchema, emailSchema, usernameSchema } from '../accountRules';

export { BOT_USER_ID };
import { dmLastMessageSchema } from './chat';
import { CUSTOM_STATUS_MAX, ДЛИНА_ПАРОЛЯ } from '../limits';
import { parseProfileWidgets } from '../profileWidgets';
import { чистоеИмя, чистыйТекст } from '../text';
import { guildRailSchema } from './guildRail';
import { publicGuildTagSchema } from './guildTag';
import { fatMember } from './slim';

export const steamId64 = z.string().regex(/^\d{17}$/, 'invalid steamId64');
export const userId = z.string().regex(/^(?:\d{17}|u[a-z0-9]{16,40})$/, 'invalid user id');
export const botUserId = z.string().regex(BOT_USER_ID, 'invalid bot id');
export const isBotUserId = (id: unknown): boolean => typeof id === 'string' && BOT_USER_ID.test(id);
export const anyUserId = z.union([userId, botUserId]);

const cleanedBounded = (received: number, max: number, lineBreaks = false) =>
  z
    .string()
    .max(received)
    .transform((text) => чистыйТекст(text, { переносы: lineBreaks }))
    .refine((text) => codePoints(text) <= max, `не больше ${max} знаков`);

export const customStatusSchema = z.object({
  text: cleanedBounded(512, CUSTOM_STATUS_MAX).default(''),
  emoji: z
    .string()
    .max(128)
    .transform((text) => чистыйТекст(text))
    .refine((text) => !/\p{L}/u.test(text), 'здесь только значок, не текст')
    .refine((text) => codePoints(text) <= 16, 'слишком длинная цепочка для одного значка')
    .optional(),
  until: z.number().int().positive().nullable().optional(),
});
export type CustomStatus = z.infer<typeof customStatusSchema>;

export function ownCustomStatus(status: CustomStatus | null | undefined, now = Date.now()): CustomStatus | null {
  if (!status || (typeof status.until === 'number' && status.until <= now)) return null;
  const text = status.text.trim();
  if (text === '' && !status.emoji) return null;
  return { text, ...(status.emoji ? { emoji: status.emoji } : {}), ...(status.until !== undefined ? { until: status.until } : {}) };
}

export function visibleCustomStatus(status: CustomStatus | null | undefined, now = Date.now()): { text: string; emoji?: string } | null {
  const own = ownCustomStatus(status, now);
  return own ? { text: own.text, ...(own.emoji ? { emoji: own.emoji } : {}) } : null;
}

const SOUND_FAVORITE = /^(?:b:[a-z][a-z0-9-]{1,31}|[a-z0-9]{1,32}:[a-z0-9]{1,40})$/;
const bool = z.boolean();
// The shop's catalogue is not part of the page; a key of the catalogue's form is taken as known.
const WISHLIST_KEY = /^[a-z0-9][a-z0-9_-]{0,63}$/;
export const manualStatusSchema = z.enum(['online', 'idle', 'dnd']);
export const profileVisibilitySchema = z.enum(['everyone', 'small', 'friends']);
export const dmFromSchema = z.enum(['everyone', 'friends']);
export const activityAudienceSchema = z.enum(['friends', 'met', 'none']);
export const findableSchema = z.enum(['everyone', 'mutual', 'nobody']);
export const AVATAR_MOTIONS = ['', 'turn', 'sway', 'pulse'] as const;

export const userSettingsSchema = z
  .object({
    guildRail: guildRailSchema,
    invisible: bool,
    profileVisibility: profileVisibilitySchema,
    dmFrom: dmFromSchema,
    dmClosedGuilds: z.array(z.string().max(64)).max(200),
    chatFontPx: z.number().finite().transform(Math.round).pipe(z.number().int().min(12).max(24)),
    theme: z.enum(['amber', 'ash', 'light', 'onyx', 'system']),
    themeEpoch: z.number().int().min(0).max(1000),
    soundboardVolume: z.number().min(0).max(1),
    entranceSoundsOff: bool,
    soundFavorites: z.array(z.string().regex(SOUND_FAVORITE)).max(100),
    chatDensity: z.enum(['compact', 'cozy', 'roomy']),
    underlineLinks: bool,
    reducedMotion: bool,
    toggleLabels: bool,
    saturateUserColors: bool,
    highContrast: bool,
    announceEvents: bool,
    screenReaderMode: bool,
    nameDecorations: bool,
    uiScale: z.number().int().min(50).max(200),
    groupGapPx: z.number().int().min(0).max(24),
    saturation: z.number().int().min(0).max(100),
    roleColors: z.enum(['names', 'dots', 'off']),
    frEveryone: bool,
    frFriendsOfFriends: bool,
    frGuildMembers: bool,
    invisibleUntil: z.number().int().positive().nullable(),
    manualUntil: z.number().int().positive().nullable(),
    manualStatus: manualStatusSchema.nullable(),
    hideActivity: bool,
    ignoreEveryone: bool,
    ignoreRoleMentions: bool,
    hideMutedChannels: bool,
    showGameActivity: bool,
    showVoiceActivity: bool,
    activityAudience: activityAudienceSchema,
    findable: findableSchema,
    bannerColor: z.union([z.literal(''), hexColor]),
    avatarMotion: z.enum(AVATAR_MOTIONS),
    profileBg: z.string().max(32),
    profileEffect: z.string().max(32),
    profileFrame: z.string().max(32),
    perksPanel: bool,
    perksProfileFx: bool,
    perksOthers: bool,
    perksMotion: z.enum(['наведение', 'никогда']),
    bio: cleanedBounded(1200, 300, true),
    pronouns: cleanedBounded(160, 40),
    banner: z.union([z.literal(''), uploadPathSchema]),
    customStatus: customStatusSchema.nullable(),
    hiddenChecklists: z.array(z.string().max(64)).max(100),
    profileWidgets: z.string().max(4096).refine((text) => parseProfileWidgets(text) !== null, 'неверная доска'),
    wishlist: z
      .array(z.string().max(64).regex(WISHLIST_KEY, 'нет такого предмета'))
      .max(20)
      .transform((keys) => [...new Set(keys)]),
  })
  .partial();
export type UserSettings = z.infer<typeof userSettingsSchema>;

export function visibleInvisible(settings: UserSettings, now = Date.now()): boolean | undefined {
  return typeof settings.invisibleUntil === 'number' && settings.invisibleUntil <= now ? undefined : settings.invisible;
}

/** The user record's texts that may be absent or null. */
export const USER_OPTIONAL_TEXTS = ['username', 'deleteAfter', 'avatarSteam', 'frame', 'nameplate', 'nameStyle', 'level', 'levelUntil', 'badge', 'badgeUntil'] as const;
const optionalText = z.string().nullable().optional();

export { displayNameSchema };
export const имяСхема = (n: number) => z.string().max(4 * n).transform(чистоеИмя).pipe(z.string().min(1).max(n));
export const setNicknameBody = z.object({
  nickname: z
    .string()
    .max(128)
    .nullable()
    .transform((value) => (value === null || value.trim() === '' ? null : чистоеИмя(value)))
    .refine((value) => value === null || (value.length >= 1 && value.length <= 32), '1–32 знаков'),
});

export const avatarUrlSchema = z.string().regex(UPLOAD_PATH, 'invalid avatar url');
export const bannerUrlSchema = z.union([z.literal(''), uploadPathSchema]);
export const patchProfileBody = z.object({ displayName: displayNameSchema.optional(), avatar: avatarUrlSchema.nullable().optional() });
export const passwordSchema = z.string().min(ДЛИНА_ПАРОЛЯ.от).max(ДЛИНА_ПАРОЛЯ.до);
export const registerBody = z.object({
  username: usernameSchema,
  displayName: displayNameSchema,
  email: emailSchema,
  password: passwordSchema,
  acceptedTerms: z.literal(true),
  legalVersion: z.string().min(1).max(32),
});
export const loginBody = z.object({ identifier: z.string().min(3).max(200), password: z.string().min(1).max(200) });

export const guildRoleSchema = z.enum(['owner', 'admin', 'member']);
export const memberLookSchema = z.strictObject({
  avatar: z.string().max(64).optional(),
  frame: z.string().max(64).optional(),
  nameplate: z.string().max(64).optional(),
  nameStyle: z.string().max(64).optional(),
});
export const memberSchema = z.object({
  steamId64: z.string(),
  name: z.string(),
  avatar: z.string().nullable(),
  frame: optionalText,
  nameplate: optionalText,
  nameStyle: optionalText,
  badge: optionalText,
  guildTag: publicGuildTagSchema.nullable().optional(),
  nickname: z.string().nullable(),
  look: memberLookSchema.optional(),
  role: guildRoleSchema.optional(),
  online: z.boolean().optional(),
  roleIds: z.array(z.string()).optional(),
});
export type Member = z.infer<typeof memberSchema>;

/** A member as it travels, slim: restored to the full form before it is checked. */
export const slimMemberSchema = z.preprocess((value) => (value !== null && typeof value === 'object' && !Array.isArray(value) ? fatMember(value as Record<string, unknown>) : value), memberSchema);

/** A record whose `members` travel slim, with each of them restored before it is checked. */
export const withNullMembers = (value: unknown) => {
  if (value === null || typeof value !== 'object' || !Array.isArray((value as { members?: unknown }).members)) return value;
  const record = value as { members: unknown[] };
  return {
    ...record,
    members: record.members.map((member) =>
      member !== null && typeof member === 'object' ? { avatar: null, nickname: null, ...(member as object) } : member,
    ),
  };
};
export const dmSummarySchema = z.preprocess(
  withNullMembers,
  z.object({
    id: z.string(),
    type: z.enum(['dm', 'group']),
    name: z.string().nullable(),
    icon: z.string().nullable(),
    createdBy: z.string().optional(),
    capacity: z.number().int().positive().optional(),
    members: z.array(memberSchema),
    lastMessage: dmLastMessageSchema.nullable().optional(),
    createdAt: z.string().optional(),
  }),
);
export type DmSummary = z.infer<typeof dmSummarySchema>;

export function dmActivityAt(summary: { lastMessage?: { createdAt?: string } | null; createdAt?: string }): number {
  const last = Date.parse(summary.lastMessage?.createdAt ?? '');
  if (Number.isFinite(last)) return last;
  const created = Date.parse(summary.createdAt ?? '');
  return Number.isFinite(created) ? created : 0;
}

// Badges.
type Rank = { ключ: string; имя: string; ряд: 'подлинность' | 'роль'; кому: 'человек' | 'сервер' | 'оба'; выдаётся: 'рукой' | 'уровнем' };
export const ЗВАНИЯ: readonly Rank[] = [
  { ключ: 'подтверждён', имя: 'Подтверждённый профиль', ряд: 'подлинность', кому: 'человек', выдаётся: 'рукой' },
  { ключ: 'официальный', имя: 'Официальный', ряд: 'подлинность', кому: 'сервер', выдаётся: 'рукой' },
  { ключ: 'партнёр', имя: 'Партнёр', ряд: 'подлинность', кому: 'сервер', выдаётся: 'рукой' },
  { ключ: 'основатель', имя: 'Основатель', ряд: 'роль', кому: 'человек', выдаётся: 'рукой' },
  { ключ: 'команда', имя: 'Команда', ряд: 'роль', кому: 'человек', выдаётся: 'рукой' },
  { ключ: 'поддержка', имя: 'Поддержка', ряд: 'роль', кому: 'человек', выдаётся: 'рукой' },
  { ключ: 'свой', имя: 'Из своих', ряд: 'роль', кому: 'человек', выдаётся: 'рукой' },
  { ключ: 'разработчик', имя: 'Разработчик', ряд: 'роль', кому: 'человек', выдаётся: 'рукой' },
  { ключ: 'подписчик', имя: 'Подписчик', ряд: 'роль', кому: 'человек', выдаётся: 'уровнем' },
];
const rank = (key: string) => ЗВАНИЯ.findIndex((badge) => badge.ключ === key);

export function званияИзПоля(text: string | null | undefined): string[] {
  const keys = [...new Set((text ?? '').split(',').map((part) => part.trim()))].filter((key) => rank(key) >= 0);
  keys.sort((a, b) => {
    const ra = ЗВАНИЯ[rank(a)].ряд === 'подлинность' ? 0 : 1;
    const rb = ЗВАНИЯ[rank(b)].ряд === 'подлинность' ? 0 : 1;
    return ra - rb || rank(a) - rank(b);
  });
  if (keys.length > 3 && keys.includes('подписчик')) return [...keys.filter((key) => key !== 'подписчик').slice(0, 2), 'подписчик'];
  return keys.slice(0, 3);
}

export function званиеПодходит(key: string, target: 'человек' | 'сервер'): boolean {
  const badge = ЗВАНИЯ[rank(key)];
  return badge !== undefined && badge.выдаётся === 'рукой' && (badge.кому === target || badge.кому === 'оба');
}

/** The marks a server's badge field carries that a server may wear, in their drawing order. */
export const guildBadgeKeys = (text: string | null | undefined): string[] => званияИзПоля(text).filter((key) => званиеПодходит(key, 'сервер'));

// Privacy rules.
interface Relation {
  isSelf: boolean;
  isFriend: boolean;
}

export function canStartDm(r: Relation & { setting?: string; закрытые: readonly string[]; общие: readonly string[] }): boolean {
  if (r.isSelf || r.isFriend) return true;
  if ((r.setting ?? 'everyone') !== 'everyone') return false;
  if (r.закрытые.length === 0 || r.общие.length === 0) return true;
  return r.общие.some((guild) => !r.закрытые.includes(guild));
}

// Readers of service replies about people; null means the reply does not confirm anything.
const nonBlank = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

export function readDirectDmResponse(reply: unknown, me: string, other: string): DmSummary | null {
  if (!nonBlank(me) || !nonBlank(other) || me === other) return null;
  const parsed = dmSummarySchema.safeParse(reply);
  if (!parsed.success) return null;
  const dm = parsed.data;
  if (dm.type !== 'dm' || !nonBlank(dm.id) || (dm.name !== null && !nonBlank(dm.name)) || dm.members.length !== 2) return null;
  const ids = dm.members.map((member) => member.steamId64);
  if (!dm.members.every((member) => nonBlank(member.name)) || !ids.includes(me) || !ids.includes(other)) return null;
  return dm;
}

export function readGroupCreationResponse(reply: unknown, me: string, operationId: string, invited: readonly string[]): DmSummary | null {
  if (reply === null || typeof reply !== 'object') return null;
  const record = reply as { operationId?: unknown; replayed?: unknown };
  if (record.operationId !== operationId || typeof record.replayed !== 'boolean') return null;
  const parsed = dmSummarySchema.safeParse(reply);
  if (!parsed.success || parsed.data.type !== 'group' || !nonBlank(parsed.data.id)) return null;
  const ids = parsed.data.members.map((member) => member.steamId64);
  if (!ids.includes(me) || new Set(ids).size !== ids.length || !parsed.data.members.every((m) => nonBlank(m.steamId64) && nonBlank(m.name))) return null;
  if (!record.replayed) {
    const expected = new Set([me, ...invited]);
    if (parsed.data.createdBy !== me || ids.length !== expected.size || !ids.every((id) => expected.has(id))) return null;
  }
  return parsed.data;
}
