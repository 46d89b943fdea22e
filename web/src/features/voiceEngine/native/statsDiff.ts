// The call-quality figures of the native engine from two statistics replies: the jitter-buffer
// delay and the concealment share of the worst received track since the previous reply.

export interface InboundLoss {
  received: number;
  loud_concealed: number;
  samples: number;
  jb_delay_s: number;
  jb_emitted: number;
}

export type StatsSnapshot = Map<string, InboundLoss>;

export interface StatsDiff {
  snapshot: StatsSnapshot;
  jitterBufferMs: number | null;
  concealment: number | null;
}

const FIELDS = ['received', 'loud_concealed', 'samples', 'jb_delay_s', 'jb_emitted'] as const;
const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);
const measured = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;

/** The reply's `inbound_loss` by track; tracks named twice and records with a bad figure are left out. */
export function inboundLossOf(reply: unknown): StatsSnapshot {
  const list = isRecord(reply) && Array.isArray(reply.inbound_loss) ? reply.inbound_loss : [];
  const byTrack = new Map<string, InboundLoss | null>();
  for (const item of list) {
    if (!isRecord(item) || typeof item.track !== 'string') continue;
    const good = FIELDS.every((field) => measured(item[field]));
    byTrack.set(item.track, byTrack.has(item.track) || !good ? null : (Object.fromEntries(FIELDS.map((field) => [field, item[field]])) as unknown as InboundLoss));
  }
  return new Map([...byTrack].filter((entry): entry is [string, InboundLoss] => entry[1] !== null));
}

export function diffNativeStats(reply: unknown, previous: StatsSnapshot): StatsDiff {
  const snapshot = inboundLossOf(reply);
  let jitterBufferMs: number | null = null;
  let concealment: number | null = null;
  for (const [track, now] of snapshot) {
    const before = previous.get(track);
    if (!before || now.received < before.received) continue;
    const delay = now.jb_delay_s - before.jb_delay_s;
    const emitted = now.jb_emitted - before.jb_emitted;
    if (delay > 0 && emitted > 0) jitterBufferMs = Math.max(jitterBufferMs ?? 0, (delay / emitted) * 1000);
    const samples = now.samples - before.samples;
    if (now.received > before.received && samples > 0) concealment = Math.max(concealment ?? 0, (now.loud_concealed - before.loud_concealed) / samples);
  }
  return { snapshot, jitterBufferMs, concealment };
}
