// Wire records of a server's public face and of its overview edits: the overview the editor saw, the
// server profile with its revision, invite cards and the public tag worn next to member names.
import { z } from 'zod';
import { чистыйТекст } from '../text';
import { УРОВНИ_СЕРВЕРА } from '../ceilings';
import { digitString, hexColor, uploadPathSchema } from './common';
import { GUILD_OVERVIEW_FIELDS, GUILD_VERIFICATION_LEVELS, guildOverviewPatchSchema } from './guilds';

const notificationLevel = z.enum(['all', 'mentions']);
const revision = z.number().int().min(0).max(2 ** 31 - 1);
const expectedRevision = z.number().int().min(1).max(2 ** 31 - 1);
const dateTime = z.string().datetime({ offset: true });

// Overview edits carry the state the editor saw, so a concurrent change is refused, not overwritten.
export const guildOverviewSnapshotSchema = z.strictObject({
  name: z.string().min(1).max(256),
  icon: z.string().max(4096).nullable(),
  systemChannelId: z.string().max(256).nullable(),
  afkChannelId: z.string().max(256).nullable(),
  afkTimeoutSecs: z.number().int().min(60).max(3600),
  memberListLabel: z.string().max(96).nullable(),
  verification: z.enum(GUILD_VERIFICATION_LEVELS),
  boostGoal: z.number().int().min(0).max(1000),
  boostBarShown: z.boolean(),
  defaultNotificationLevel: notificationLevel.optional(),
});
export type GuildOverviewSnapshot = z.infer<typeof guildOverviewSnapshotSchema>;

type OverviewField = (typeof GUILD_OVERVIEW_FIELDS)[number];

export function guildOverviewSnapshot(record: Partial<Record<OverviewField, unknown>>): Record<OverviewField, unknown> {
  const snapshot = Object.fromEntries(GUILD_OVERVIEW_FIELDS.map((field) => [field, record[field]])) as Record<OverviewField, unknown>;
  snapshot.defaultNotificationLevel = record.defaultNotificationLevel ?? 'all';
  return snapshot;
}

export function sameGuildOverview(a: Partial<Record<OverviewField, unknown>>, b: Partial<Record<OverviewField, unknown>>): boolean {
  const [left, right] = [guildOverviewSnapshot(a), guildOverviewSnapshot(b)];
  return GUILD_OVERVIEW_FIELDS.every((field) => Object.is(left[field], right[field]));
}

export const guildOverviewEditBodySchema = z.strictObject({
  overviewEdit: z.strictObject({ patch: guildOverviewPatchSchema, expected: guildOverviewSnapshotSchema }),
});
export const guildOverviewReadSchema = z.strictObject({
  guildId: z.string().min(1).max(256),
  overview: guildOverviewSnapshotSchema,
  expected: guildOverviewSnapshotSchema,
});
export const guildOverviewConfirmationSchema = guildOverviewReadSchema.extend({ ok: z.literal(true) });

/** The read record of that server, when its overview is the snapshot it claims; null asks for a reload. */
export function readGuildOverviewResponse(reply: unknown, guildId: string): z.infer<typeof guildOverviewReadSchema> | null {
  const parsed = guildOverviewReadSchema.safeParse(reply);
  if (!parsed.success || parsed.data.guildId !== guildId) return null;
  return sameGuildOverview(parsed.data.overview, parsed.data.expected) ? parsed.data : null;
}

/** A confirmation of that server's edit that carries every patched value. */
export function readGuildOverviewConfirmation(
  reply: unknown,
  guildId: string,
  patch: Partial<Record<OverviewField, unknown>>,
): z.infer<typeof guildOverviewConfirmationSchema> | null {
  const parsed = guildOverviewConfirmationSchema.safeParse(reply);
  if (!parsed.success || parsed.data.guildId !== guildId || !sameGuildOverview(parsed.data.overview, parsed.data.expected)) return null;
  const overview = guildOverviewSnapshot(parsed.data.overview);
  const carried = Object.entries(patch).every(([field, value]) => value === undefined || Object.is(overview[field as OverviewField], value));
  return carried ? parsed.data : null;
}

export const GUILD_PROFILE_LIMITS = { description: 300, traits: 5, trait: 32 } as const;
export const GUILD_PROFILE_MEDIA = {
  maxBytes: 10 * 1024 * 1024,
  bannerMinWidth: 960,
  bannerMinHeight: 540,
  width: 1920,
  height: 1080,
  animatedMaxWidth: 960,
  animatedMinWidth: 320,
} as const;

export function размерАнимацииБаннера(width: number, height: number): boolean {
  return (
    Number.isInteger(width) &&
    width % 16 === 0 &&
    width >= GUILD_PROFILE_MEDIA.animatedMinWidth &&
    width <= GUILD_PROFILE_MEDIA.animatedMaxWidth &&
    height * 16 === width * 9
  );
}

const cleaned = (max: number) => z.string().max(2 * max).transform((text) => чистыйТекст(text)).pipe(z.string().max(max));

export const guildProfileFieldsSchema = z.strictObject({
  description: cleaned(GUILD_PROFILE_LIMITS.description),
  traits: z
    .array(cleaned(GUILD_PROFILE_LIMITS.trait).pipe(z.string().min(1)))
    .max(GUILD_PROFILE_LIMITS.traits)
    .refine((traits) => new Set(traits).size === traits.length, 'duplicate trait'),
  bannerColor: hexColor.nullable(),
  banner: uploadPathSchema.nullable(),
  animatedBanner: uploadPathSchema.nullable().default(null),
  inviteSplash: uploadPathSchema.nullable(),
  private: z.boolean(),
});
export type GuildProfileFields = z.infer<typeof guildProfileFieldsSchema>;

export const EMPTY_GUILD_PROFILE: GuildProfileFields = {
  description: '',
  traits: [],
  bannerColor: null,
  banner: null,
  animatedBanner: null,
  inviteSplash: null,
  private: true,
};

export const guildProfileEditSchema = z.strictObject({
  expectedRevision,
  // No default in a patch: an absent field stays untouched.
  patch: guildProfileFieldsSchema
    .extend({ animatedBanner: uploadPathSchema.nullable() })
    .partial()
    .refine((patch) => Object.values(patch).some((value) => value !== undefined), 'empty edit'),
});
export const guildProfileReceiptSchema = z.strictObject({
  profile: guildProfileFieldsSchema.extend({ guildId: z.string().min(1).max(128), revision }),
  owner: z.boolean(),
});
export const guildProfileResolutionReceiptSchema = guildProfileReceiptSchema.extend({ retiredRevision: z.number().int().min(1).max(2 ** 31 - 1) });

export const guildProfileMediaReceiptSchema = z
  .strictObject({
    guildId: z.string().min(1).max(128),
    nonce: z.string().regex(/^[0-9a-f]{32}$/),
    kind: z.enum(['banner', 'inviteSplash', 'animatedBanner']),
    url: uploadPathSchema,
    thumbUrl: z.string().regex(/^\/uploads\/[0-9a-f]{32}_t\.webp$/),
    width: z.number().int().positive(),
    height: z.number().int().positive(),
    bytes: z.number().int().positive().max(GUILD_PROFILE_MEDIA.maxBytes),
  })
  .refine(
    (receipt) =>
      receipt.kind === 'animatedBanner'
        ? размерАнимацииБаннера(receipt.width, receipt.height)
        : receipt.width === GUILD_PROFILE_MEDIA.width && receipt.height === GUILD_PROFILE_MEDIA.height,
    'picture size',
  );

export const guildProfileViewSchema = guildProfileFieldsSchema.extend({
  id: z.string().min(1),
  name: z.string().min(1).max(100),
  icon: z.string().max(2048).nullable(),
  level: z.string().nullable(),
  boosts: z.number().int().min(0),
  boostRevision: digitString.optional(),
  createdAt: dateTime,
  member: z.boolean(),
  revision,
  memberCount: z.number().int().min(0).optional(),
  online: z.number().int().min(0).optional(),
  badge: z.string().max(64).nullable().optional(),
  entry: z.enum(['open', 'join', 'inviteRequired', 'apply', 'applied']).optional(),
});
export const guildProfileHeaderSchema = guildProfileViewSchema
  .pick({ id: true, banner: true, animatedBanner: true, bannerColor: true, level: true, revision: true, boostRevision: true })
  .extend({ boosts: z.number().int().min(0).optional() });

// Which pictures a server's level unlocks; the fields stay stored when the level drops.
export const УРОВЕНЬ_ОФОРМЛЕНИЯ = { inviteSplash: 'буст 1', banner: 'буст 2', animatedBanner: 'буст 3' } as const;

export function оформлениеОткрыто(kind: keyof typeof УРОВЕНЬ_ОФОРМЛЕНИЯ, level: unknown): boolean {
  const index = (УРОВНИ_СЕРВЕРА as readonly unknown[]).indexOf(level);
  return index >= 0 && index >= УРОВНИ_СЕРВЕРА.indexOf(УРОВЕНЬ_ОФОРМЛЕНИЯ[kind]);
}

export function visibleGuildProfile<P extends Pick<GuildProfileFields, 'banner' | 'animatedBanner' | 'inviteSplash'>>(profile: P, level: unknown): P {
  const banner = оформлениеОткрыто('banner', level) ? profile.banner : null;
  return {
    ...profile,
    banner,
    animatedBanner: banner !== null && оформлениеОткрыто('animatedBanner', level) ? profile.animatedBanner : null,
    inviteSplash: оформлениеОткрыто('inviteSplash', level) ? profile.inviteSplash : null,
  };
}

export * from './guildTag';

