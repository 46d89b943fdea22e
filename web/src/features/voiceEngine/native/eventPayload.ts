// The checks on every "native-voice" payload: exactly the kind's fields, with their types and
// lengths. The acknowledgement needs only a readable session and sequence.
import { z } from 'zod';

const positive = z.number().int().min(1).max(Number.MAX_SAFE_INTEGER);
const text = (max: number) => z.string().max(max);
const finite = z.number().finite();

const head = { session: positive, sequence: positive.optional() };
const kind = <K extends string, S extends z.ZodRawShape>(вид: K, shape: S) => z.strictObject({ ...head, вид: z.literal(вид), ...shape });
const bare = <K extends string>(вид: K) => kind(вид, {});

export const nativeVoiceEventSchema = z.discriminatedUnion('вид', [
  kind('speakers', { identities: z.array(text(128)).max(514) }),
  ...(['capture-failed', 'listen-only', 'disconnected', 'mic-failed'] as const).map((вид) => kind(вид, { reason: text(1024) })),
  kind('participant-joined', { identity: text(128) }),
  kind('participant-left', { identity: text(128) }),
  kind('mic-muted', { muted: z.boolean(), by: z.enum(['server', 'watchdog']) }),
  kind('mic-meter', { level: finite, out: finite, floor: finite, rate: finite, silent: z.boolean(), active: z.boolean() }),
  kind('mic-gate', { open_db: finite, floor_db: finite.nullable(), adaptive: z.boolean(), active: z.boolean() }),
  kind('device-moved', { name: text(1024), flow: z.enum(['playout', 'recording']), why: z.enum(['default', 'lost', 'returned', 'revive']) }),
  kind('mic-engine', { engine: z.enum(['deepfilter', 'rnnoise']), reason: z.enum(['model', 'runtime', 'slow', 'unavailable']).nullable() }),
  kind('echo-heard', { lag_ms: finite, z: finite, gain_db: finite.nullable() }),
  ...(['capture-stalled', 'playout-stalled', 'reconnecting', 'reconnected', 'ended', 'mic-overload'] as const).map(bare),
]);

export type NativeVoiceEvent = z.infer<typeof nativeVoiceEventSchema>;

export interface CheckedPayload {
  /** What to acknowledge: the payload's session and sequence when both are readable. */
  ack: { session: number; sequence: number } | null;
  /** The event when the whole payload passed. */
  event: NativeVoiceEvent | null;
}

const envelope = z.looseObject({ session: positive, sequence: positive });

export function checkNativePayload(payload: unknown): CheckedPayload {
  const readable = envelope.safeParse(payload);
  const parsed = nativeVoiceEventSchema.safeParse(payload);
  return { ack: readable.success ? { session: readable.data.session, sequence: readable.data.sequence } : null, event: parsed.success ? parsed.data : null };
}
