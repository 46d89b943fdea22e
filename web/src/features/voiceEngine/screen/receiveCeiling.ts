// How much a viewer can take of a native sharer's picture: lowered on loss, raised slowly when
// clean, never back near a rate that broke within the last minute. Sent on "shareRx" in kbit/s.
const MAX_PAIR_MS = 30_000;
const RECENT_BREAK_MS = 60_000;
const FEW_PACKETS = 50;
const BREAK_LOSS = 0.08;
const OFFERED_FLOOR = 800_000;
const NO_CEILING = 16_000_000;

export interface ReceiveSample {
  received: number;
  lost: number;
  bytes: number;
  t: number;
}

export interface CeilingState {
  потолокБит: number | null;
  срывБит: number | null;
  срывВ: number | null;
  прошлый: ReceiveSample | null;
}

export const newCeiling = (): CeilingState => ({ потолокБит: null, срывБит: null, срывВ: null, прошлый: null });

/** One poll's sample (null: none this poll); answers the value to send in kbit/s (0 = no limit). */
export function ceilingStep(state: CeilingState, sample: ReceiveSample | null): number {
  const before = state.прошлый;
  state.прошлый = sample;
  if (sample && before && sample.t - before.t <= MAX_PAIR_MS && sample.t > before.t && sample.received >= before.received && sample.bytes >= before.bytes) {
    adjust(state, before, sample);
  }
  if (state.потолокБит !== null && state.потолокБит >= NO_CEILING) state.потолокБит = null;
  return state.потолокБит === null ? 0 : Math.max(1, Math.round(state.потолокБит / 1000));
}

function adjust(state: CeilingState, before: ReceiveSample, sample: ReceiveSample): void {
  const lost = Math.max(0, sample.lost - before.lost);
  const total = sample.received - before.received + lost;
  const recent = state.срывВ !== null && sample.t - state.срывВ < RECENT_BREAK_MS;
  const ceiling = state.потолокБит;
  if (total < FEW_PACKETS) {
    if (ceiling !== null && !recent) state.потолокБит = ceiling * 1.04;
    return;
  }
  const f = lost / total;
  const p = ((sample.bytes - before.bytes) * 8 * 1000) / (sample.t - before.t);
  const offered = p / (1 - f);
  if (f >= BREAK_LOSS && offered > OFFERED_FLOOR) {
    if (ceiling !== null && p > ceiling * 1.1) return;
    const broke = ceiling === null ? p : Math.min(ceiling, p);
    state.срывБит = broke;
    state.срывВ = sample.t;
    state.потолокБит = Math.max(OFFERED_FLOOR, broke * 0.85);
    return;
  }
  if (ceiling === null) return;
  if (f >= 0.02) {
    state.потолокБит = Math.max(OFFERED_FLOOR, ceiling * 0.96);
    return;
  }
  if (f >= 0.01) return;
  const cap = recent && state.срывБит !== null ? state.срывБит * 0.92 : Infinity;
  if (ceiling >= cap) return;
  const nearBreak = state.срывБит !== null && ceiling >= 0.85 * state.срывБит && ceiling <= state.срывБит / 0.85;
  const raise = p >= 0.7 * ceiling && !nearBreak ? 1.12 : 1.04;
  state.потолокБит = Math.min(cap, ceiling * raise);
}
