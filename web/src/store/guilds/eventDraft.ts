// The editable draft of a guild event, its field rules and who may see, create and manage events.
import { z } from 'zod';
import { GUILD_EVENT_LIMITS } from './eventLimits';
import { чистыйТекст } from '../../shared/text';
import { codePoints, uploadPathSchema } from '../../shared/wire/common';
import { isKnownTimeZone } from './eventSchedule';
import { guildEventDateSchema, guildEventRecurrenceSchema } from '../../shared/wire/guildEventSchedule';

/** Accepted up to four times the bound, cleaned, then 1 to the bound code points. */
export const guildEventTextSchema = (limit: number, переносы = false) =>
  z
    .string()
    .max(4 * limit)
    .transform((text) => чистыйТекст(text, { переносы }))
    .refine((text) => codePoints(text) >= 1 && codePoints(text) <= limit, `Нужно от 1 до ${limit} символов.`);

const DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:\d{2})$/;
// The engine's parser rolls 30 February over into March; the calendar date is checked on its own.
const dateTimeExists = (text: string) =>
  DATE_TIME.test(text) && guildEventDateSchema.safeParse(text.slice(0, 10)).success && Number.isFinite(Date.parse(text));

export const guildEventDateTimeSchema = z.string().max(40).refine(dateTimeExists, 'Укажите существующую дату и время.');
export const guildEventTimeZoneSchema = z.string().min(1).max(64).refine(isKnownTimeZone, 'Неизвестный часовой пояс.');

const common = {
  name: guildEventTextSchema(GUILD_EVENT_LIMITS.name),
  description: guildEventTextSchema(GUILD_EVENT_LIMITS.description, true).nullable(),
  privacy: z.literal('guild-only'),
  startsAt: guildEventDateTimeSchema,
  timeZone: guildEventTimeZoneSchema,
  cover: uploadPathSchema.nullable(),
  recurrence: guildEventRecurrenceSchema.nullable(),
};

export const guildEventDraftSchema = z
  .discriminatedUnion('kind', [
    z.strictObject({ ...common, kind: z.literal('voice'), channelId: z.string().min(1).max(128), location: z.null(), endsAt: guildEventDateTimeSchema.nullable() }),
    z.strictObject({ ...common, kind: z.literal('external'), channelId: z.null(), location: guildEventTextSchema(GUILD_EVENT_LIMITS.location), endsAt: guildEventDateTimeSchema }),
  ])
  .superRefine((draft, context) => {
    if (draft.endsAt !== null && Date.parse(draft.endsAt) <= Date.parse(draft.startsAt)) {
      context.addIssue({ code: 'custom', path: ['endsAt'], message: 'Конец должен быть позже начала.' });
    }
  });
export type GuildEventDraft = z.infer<typeof guildEventDraftSchema>;

// Permission bits; the event ones lie above 2^32, so masks are read as big integers.
const ADMIN = 0n;
const VIEW_CHANNEL = 10n;
const CONNECT = 17n;
const CREATE_EVENTS = 33n;
const MANAGE_EVENTS = 34n;

function holds(mask: number, ...bits: bigint[]): boolean {
  if (!Number.isSafeInteger(mask) || mask < 0) return false;
  const big = BigInt(mask);
  const has = (bit: bigint) => (big & (1n << bit)) !== 0n;
  return has(ADMIN) || bits.every(has);
}

/** For a channel event the mask is the channel's; for an external one the guild's. */
export function праваНаСобытиеПоМаске(mask: number, kind: string, isCreator: boolean): { видит: boolean; создаёт: boolean; управляет: boolean } {
  const создаёт = holds(mask, CREATE_EVENTS) || holds(mask, MANAGE_EVENTS);
  const управляет = holds(mask, MANAGE_EVENTS) || (isCreator && holds(mask, CREATE_EVENTS));
  if (kind === 'external') return { видит: true, создаёт, управляет };
  const inChannel = holds(mask, VIEW_CHANNEL, CONNECT);
  return { видит: holds(mask, VIEW_CHANNEL), создаёт: создаёт && inChannel, управляет: управляет && inChannel };
}
