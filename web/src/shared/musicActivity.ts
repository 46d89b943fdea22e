// Listening activity: the track a member publishes, a viewer's subscription to the people on a
// screen, the short lease under which tracks are delivered, and the delivered items. Every parser
// gives a clean record or null.
import { z } from 'zod';
import { firstCodePoints } from './text';

export const MUSIC_LIMITS = {
  rows: 64,
  cards: 2,
  batch: 66,
  title: 160,
  artist: 128,
  metadataBytes: 2048,
  artBytes: 16384,
  artBase64Chars: 21848,
  artSide: 128,
  changes: 6,
  windowMs: 30000,
} as const;
export const MUSIC_DELIVERY_LEASE_MS = 30000;

const DAY_MS = 86_400_000;
const utf8Length = (text: string): number => new TextEncoder().encode(text).length;
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;
// Control characters and direction marks never reach a screen.
// eslint-disable-next-line no-control-regex
const UNSEEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\u007F-\u009F\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

/** A title or an artist: bounded before cleaning, stripped of unseen characters, never empty. */
export function cleanMusicText(value: unknown, limit: number): string | null {
  if (typeof value !== 'string' || value.length > 4 * limit || LONE_SURROGATE.test(value) || utf8Length(value) > 4 * limit) return null;
  const clean = firstCodePoints(value.replace(UNSEEN, '').replace(/\s+/g, ' ').trim(), limit);
  return clean === '' ? null : clean;
}

const text = (limit: number) =>
  z.unknown().transform((value, context) => {
    const clean = cleanMusicText(value, limit);
    if (clean === null) context.addIssue({ code: 'custom' });
    return clean ?? '';
  });

export const musicSubjectId = z.string().regex(/^[A-Za-z0-9_-]{1,41}$/);
export const musicLeaseId = z.string().regex(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
export const musicCounter = z.number().int().min(1).max(Number.MAX_SAFE_INTEGER);
export const musicTimestamp = z.number().int().min(0).max(Number.MAX_SAFE_INTEGER);

const anchor = z
  .object({
    positionMs: z.number().finite().min(0),
    durationMs: z.number().finite().min(1).max(DAY_MS),
    rate: z.number().finite().min(0).max(4),
    ageMs: z.number().finite().min(0).max(10_000),
  })
  .strict()
  .refine((value) => value.positionMs <= value.durationMs);

const track = z
  .object({
    title: text(MUSIC_LIMITS.title),
    artist: text(MUSIC_LIMITS.artist).optional(),
    anchor: anchor.optional(),
    artPng: z.string().regex(new RegExp(`^[A-Za-z0-9+/=]{4,${MUSIC_LIMITS.artBase64Chars}}$`)).optional(),
  })
  .strict()
  .refine((value) => utf8Length(JSON.stringify({ ...value, artPng: undefined })) <= MUSIC_LIMITS.metadataBytes);
export type MusicTrack = z.infer<typeof track>;

const lease = <T extends { issuedAt: number; expiresAt: number }>(value: T) => value.expiresAt >= value.issuedAt && value.expiresAt - value.issuedAt <= MUSIC_DELIVERY_LEASE_MS;

const publish = z.object({ track: track.nullable() }).strict();
const subjects = (max: number) => z.array(musicSubjectId).max(max).transform((ids) => [...new Set(ids)].sort());
const view = z.object({ revision: musicCounter, rows: subjects(MUSIC_LIMITS.rows), cards: subjects(MUSIC_LIMITS.cards) }).strict();
const viewLease = z.object({ clientRevision: musicCounter, viewRevision: musicCounter, leaseId: musicLeaseId, issuedAt: musicTimestamp, expiresAt: musicTimestamp }).strict().refine(lease);
const delivery = z
  .object({
    userId: musicSubjectId,
    stream: musicLeaseId,
    originRevision: musicCounter,
    deliverySeq: musicCounter,
    viewRevision: musicCounter,
    leaseId: musicLeaseId,
    receivedAt: musicTimestamp,
    issuedAt: musicTimestamp,
    expiresAt: musicTimestamp,
    track: track.nullable(),
  })
  .strict()
  .refine(lease)
  .refine((value) => value.track === null || value.receivedAt <= value.issuedAt);

const parser =
  <T>(schema: z.ZodType<T>) =>
  (value: unknown): T | null => {
    const result = schema.safeParse(value);
    return result.success ? result.data : null;
  };

export const parseMusicPublish = parser(publish);
export const parseMusicView = parser(view);
export const parseMusicViewLease = parser(viewLease);
export const parseMusicDelivery = parser(delivery);

/** Whether the settings let the member's track be shown to others at this moment. */
export function musicSharingAllowed(settings: Record<string, unknown>, now: unknown): boolean {
  if (!musicTimestamp.safeParse(now).success) return false;
  if (settings.showMusicActivity !== true) return false;
  if ((settings.hideActivity !== undefined && settings.hideActivity !== false) || (settings.invisible !== undefined && settings.invisible !== false)) return false;
  const until = settings.musicHiddenUntil;
  return until === undefined || (musicTimestamp.safeParse(until).success && (until as number) <= (now as number));
}
