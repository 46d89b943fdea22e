// Wire records of servers: summaries and details, channels, categories, roles, overrides, the bodies
// that create and move them, invite codes and the reports and support bodies.
import { z } from 'zod';
import { SLOWMODE_MAX } from '../limits';
import { чистыйТекст } from '../text';
import { digitString, hexColor, uploadPathSchema } from './common';
import { memberSchema, имяСхема } from './people';

import { MASK_CEILING } from '../permissionBits';

export { MASK_CEILING };
/** A permission mask: negative, fractional and over-large values are refused, never folded. */
export const maskSchema = z.number().int().min(0).max(MASK_CEILING);
const mask = maskSchema;
const archiveMinutes = z.union([z.literal(60), z.literal(1440), z.literal(4320), z.literal(10080)]);

export const channelType = z.enum(['text', 'voice']);
export const channelSchema = z.object({
  id: z.string(),
  guildId: z.string(),
  categoryId: z.string().nullable().optional(),
  type: channelType,
  name: z.string().min(1).max(64),
  position: z.number().int(),
  private: z.boolean().optional(),
  topic: z.string().nullable(),
  slowmode: z.number().int().min(0).max(SLOWMODE_MAX).optional(),
  defaultArchiveMinutes: archiveMinutes.optional(),
  defaultThreadSlowmode: z.number().int().min(0).max(21_600).optional(),
  userLimit: z.number().int().min(0).max(30).optional(),
  nsfw: z.boolean().optional(),
  pinned: z.boolean().optional(),
});
export type Channel = z.infer<typeof channelSchema>;
export const categorySchema = z.object({ id: z.string(), guildId: z.string(), name: z.string().min(1).max(64), position: z.number().int() });
export type Category = z.infer<typeof categorySchema>;

export const hasChat = (type: string): boolean => type === 'text' || type === 'voice';

export const guildSummarySchema = z.object({
  id: z.string(),
  name: z.string().min(1).max(64),
  icon: z.string().nullable(),
  ownerId: z.string(),
  defaultNotificationLevel: z.enum(['all', 'mentions']).optional(),
  level: z.string().nullable().optional(),
  boosts: z.number().int().min(0).optional(),
  boostRevision: digitString.optional(),
  badge: z.string().nullable().optional(),
  banner: uploadPathSchema.nullable().optional(),
});
export type GuildSummary = z.infer<typeof guildSummarySchema>;
/** The service's own server, offered on home to those who have not joined it. */
export const officialGuildSchema = guildSummarySchema.extend({ memberCount: z.number().int().min(0).optional() });
export type OfficialGuild = z.infer<typeof officialGuildSchema>;

export const GUILD_VERIFICATION_LEVELS = ['open', 'verified', 'aged', 'settled'] as const;
export const STYLE_NAMES = ['одноцветный', 'градиент', 'голограмма'] as const;

export const customRoleSchema = z.object({
  id: z.string(),
  guildId: z.string(),
  name: z.string().min(1).max(32),
  color: hexColor.nullable(),
  position: z.number().int(),
  permissions: mask,
  hoist: z.boolean().optional(),
  mentionable: z.boolean().optional(),
  style: z.string().optional(),
  styleSaved: z.string().optional(),
  managed: z.literal(true).optional(),
  colorSecondary: hexColor.nullable().optional(),
});
export type CustomRole = z.infer<typeof customRoleSchema>;

export const guildDetailSchema = guildSummarySchema.extend({
  systemChannelId: z.string().nullable().optional(),
  afkChannelId: z.string().nullable().optional(),
  afkTimeoutSecs: z.number().int().optional(),
  categories: z.array(categorySchema),
  channels: z.array(channelSchema),
  members: z.array(memberSchema),
  memberCount: z.number().int().optional(),
  roles: z.array(customRoleSchema).optional(),
  channelPerms: z.record(z.string(), mask).optional(),
  memberListLabel: z.string().max(24).nullable().optional(),
  events: z.array(z.unknown()).optional(),
  invitesPaused: z.boolean().optional(),
  invitesPausedUntil: z.string().nullable().optional(),
  invitePauseServerNow: z.string().optional(),
  boostGoal: z.number().int().min(0).max(1000).optional(),
  boostBarShown: z.boolean().optional(),
  verification: z.enum(GUILD_VERIFICATION_LEVELS).optional(),
  me: z
    .object({ permissions: mask, topRole: z.number().int(), owner: z.boolean(), roleIds: z.array(z.string()).max(64) })
    .optional(),
});
export type GuildDetail = z.infer<typeof guildDetailSchema>;

export function разобратьНабег(value: unknown): { until: number; reason: 'fresh' | 'burst' } | null {
  if (value === null || typeof value !== 'object') return null;
  const { until, reason } = value as { until?: unknown; reason?: unknown };
  if (typeof until !== 'number' || !Number.isFinite(until) || until <= 0) return null;
  return { until, reason: reason === 'fresh' ? 'fresh' : 'burst' };
}

// Role colours are judged by contrast against the surfaces where names stand.
export const ПОДЛОЖКИ_ИМЕНИ = [
  { где: 'лента', rgb: [50, 51, 57] },
  { где: 'список участников', rgb: [50, 51, 57] },
] as const;

export { разобратьЦвет, яркостьЦвета, отношениеЯркостей } from '../colours';
import { разобратьЦвет, отношениеЯркостей } from '../colours';
export function контрастЦветаРоли(color: string | null): { где: string; контраст: number }[] {
  const rgb = разобратьЦвет(color);
  if (!rgb) return [];
  return ПОДЛОЖКИ_ИМЕНИ.map((surface) => ({ где: surface.где, контраст: отношениеЯркостей(rgb, surface.rgb) }));
}
/** Infinite for no colour (the name keeps the default ink), 0 for one that does not parse. */
export function худшийКонтрастРоли(color: string | null | undefined): number {
  if (color === null || color === undefined) return Infinity;
  const list = контрастЦветаРоли(color);
  return list.length === 0 ? 0 : Math.min(...list.map((item) => item.контраст));
}
export const стильРоли = (style: unknown): (typeof STYLE_NAMES)[number] =>
  (STYLE_NAMES as readonly unknown[]).includes(style) ? (style as (typeof STYLE_NAMES)[number]) : 'одноцветный';

export const roleEditSnapshotSchema = z.strictObject({
  name: z.string().min(1).max(32),
  color: hexColor.nullable(),
  permissions: mask,
  hoist: z.boolean(),
  mentionable: z.boolean(),
  style: z.string().min(1).max(128),
  colorSecondary: hexColor.nullable(),
});
export function editableRoleSnapshot(role: CustomRole): z.infer<typeof roleEditSnapshotSchema> {
  return {
    name: role.name,
    color: role.color,
    permissions: role.permissions,
    hoist: role.hoist ?? false,
    mentionable: role.mentionable ?? false,
    style: role.styleSaved ?? role.style ?? 'одноцветный',
    colorSecondary: role.colorSecondary ?? null,
  };
}

export const channelOverrideSchema = z.object({ targetType: z.enum(['role', 'member']), targetId: z.string().max(64), allow: mask, deny: mask });
export const setChannelOverrideBody = z.object({ allow: mask, deny: mask, expected: z.strictObject({ allow: mask, deny: mask }).nullable().optional() });

/** A manager's adding of a person: whether they came in now (false: they were in already). */
export const addMemberAnswerSchema = z.strictObject({ added: z.boolean() });
export const createGuildBody = z.object({ name: имяСхема(64), template: z.string().max(32).optional(), icon: uploadPathSchema.optional() });
export const createCategoryBody = z.object({ name: имяСхема(64) });

export const GUILD_OVERVIEW_FIELDS = [
  'name', 'icon', 'systemChannelId', 'afkChannelId', 'afkTimeoutSecs', 'memberListLabel', 'verification', 'boostGoal',
  'boostBarShown', 'defaultNotificationLevel',
] as const;
export const guildOverviewPatchSchema = z
  .strictObject({
    name: имяСхема(64),
    icon: uploadPathSchema.nullable(),
    systemChannelId: z.string().nullable(),
    afkChannelId: z.string().nullable(),
    afkTimeoutSecs: z.number().int().min(60).max(3600),
    memberListLabel: z
      .string()
      .max(96)
      .transform((text) => чистыйТекст(text))
      .refine((text) => text.length <= 24, 'не больше 24 знаков')
      .transform((text) => (text === '' ? null : text))
      .nullable(),
    verification: z.enum(GUILD_VERIFICATION_LEVELS),
    boostGoal: z.number().int().min(0).max(1000),
    boostBarShown: z.boolean(),
    defaultNotificationLevel: z.enum(['all', 'mentions']),
  })
  .partial()
  .refine((patch) => Object.values(patch).some((value) => value !== undefined), 'empty edit');

export const INVITE_CODE_RE = /^[A-Za-z0-9]{8}$/;
export const VANITY_RE = /^(?=.{3,25}$)[a-z0-9]+(?:-[a-z0-9]+)*$/;
export const RESERVED_VANITY = [
  'quoval', 'quorin', 'admin', 'admins', 'support', 'help', 'official', 'staff', 'moderator', 'moderators', 'security', 'api',
  'app', 'www', 'invite', 'login', 'logout', 'auth', 'settings', 'steam', 'valve', 'system', 'root', 'null', 'undefined',
  'news', 'blog', 'status', 'billing', 'abuse',
] as const;

export function inviteCodeOrVanity(text: string): string | null {
  const trimmed = text.trim();
  if (INVITE_CODE_RE.test(trimmed)) return trimmed;
  const lower = trimmed.toLowerCase();
  return VANITY_RE.test(lower) ? lower : null;
}

export function vanityRefusal(code: string): 'vanity-format' | 'vanity-reserved' | null {
  if (!VANITY_RE.test(code)) return 'vanity-format';
  const flat = code.replace(/-/g, '');
  return RESERVED_VANITY.some((word) => flat === word || flat.startsWith(word)) ? 'vanity-reserved' : null;
}

export const guildAutomodRulesSchema = z.strictObject({
  words: z.array(z.string().min(1).max(60).regex(/^\S(?:.*\S)?$/s).refine((w) => !w.includes('\u0000'))).max(1000),
  allow: z.array(z.string().min(1).max(60).regex(/^\S(?:.*\S)?$/s).refine((w) => !w.includes('\u0000'))).max(100),
  mentionLimit: z.number().int().min(1).max(50).nullable(),
  timeoutSecs: z.number().int().min(60).max(604_800).nullable(),
}).superRefine((rules, ctx) => {
  for (const key of ['words', 'allow'] as const) {
    const folded = rules[key].map((word) => word.toLowerCase());
    if (new Set(folded).size !== folded.length) ctx.addIssue({ code: 'custom', message: 'duplicate word', path: [key] });
  }
});

// The word-filter editor sends the digest of the rules it saw.
export const GUILD_AUTOMOD_EXPECTED = /^[0-9a-f]{64}$/;
export const guildAutomodExpectedSchema = z.string().regex(GUILD_AUTOMOD_EXPECTED).nullable();

export const reportReasonSchema = z.enum(['spam', 'harassment', 'hate', 'sexual', 'violence', 'illegal', 'other']);

export function readRoleResponse(reply: unknown, guildId: string, roleId?: string): CustomRole | null {
  const parsed = customRoleSchema.safeParse((reply as { role?: unknown } | null)?.role);
  if (!parsed.success || parsed.data.guildId !== guildId || parsed.data.id === '') return null;
  return roleId === undefined || parsed.data.id === roleId ? parsed.data : null;
}

export function readRoleList(reply: unknown, guildId: string): CustomRole[] | null {
  const parsed = z.array(customRoleSchema).safeParse((reply as { roles?: unknown } | null)?.roles);
  if (!parsed.success || parsed.data.some((role) => role.guildId !== guildId)) return null;
  return new Set(parsed.data.map((role) => role.id)).size === parsed.data.length ? parsed.data : null;
}

/** A role edit is confirmed when the role that came back is the one the editor expected to leave. */
export function readRoleEditResponse(
  reply: unknown,
  guildId: string,
  roleId: string,
): { role: CustomRole; expected: z.infer<typeof roleEditSnapshotSchema> } | null {
  const role = readRoleResponse(reply, guildId, roleId);
  const expected = roleEditSnapshotSchema.safeParse((reply as { expected?: unknown } | null)?.expected);
  if (!role || !expected.success) return null;
  const e = expected.data;
  const agrees =
    role.name === e.name &&
    role.color === e.color &&
    role.permissions === e.permissions &&
    (role.hoist ?? false) === e.hoist &&
    (role.mentionable ?? false) === e.mentionable &&
    (role.styleSaved ?? role.style ?? 'одноцветный') === e.style &&
    (role.colorSecondary === undefined || role.colorSecondary === e.colorSecondary);
  return agrees ? { role, expected: e } : null;
}
