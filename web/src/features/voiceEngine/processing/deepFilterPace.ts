// How fast the DeepFilterNet download may go while a call runs: every tick the call's health is
// judged ("пауза", "беда", "тесно", "чисто", "ровно") and the allowed byte rate ramps, grows, cuts
// or pauses, so the download never hurts the call.

export const DF_ТАКТ_МС = 2000;
export const DF_ТАКТОВ_НА_ОПРОС_СКРЫТО = 3;
export const DF_IN_CALL_BYTES_PER_S = 256 * 1024;
export const DF_IN_CALL_MIN_BYTES_PER_S = 64 * 1024;
export const DF_IN_CALL_MAX_BYTES_PER_S = 3 * 1024 * 1024;
export const DF_ПОТОКОВ = 3;

const KiB = 1024;
const MiB = 1024 * 1024;
const TRACE_MS = 180_000;
const REBASE_TICKS = 9;
const RAMP_RETURN_TICKS = 3;

export type Judgement = 'пауза' | 'беда' | 'тесно' | 'чисто' | 'ровно';

export interface CallHealth {
  rtt: number | null;
  rttTrace?: ReadonlyArray<readonly [number, number]>;
  concealPct: number | null;
  bufferMs: number | null;
  bufferFloorMs: number | null;
  bufferSwollen: boolean;
  reconnecting: boolean;
}

type Trace = Array<[number, number]>;

export interface Controller {
  байтВС: number;
  разгон: boolean;
  разгонЖдёт: number;
  разгонВозвращали: boolean;
  послеСпада: Judgement | null;
  dropWhileRamping: boolean;
  когда: number;
  начало: number;
  следRtt: Trace;
  следЗамазки: Trace;
  следОтклика: Trace;
  хвостСтора: boolean;
  базаRtt: number | null;
  базаЗамазки: number | null;
  базаОтклика: number | null;
  отклик: number | null;
  откликОдин: number;
}

export function новыйРегулятор(сейчас = 0): Controller {
  return {
    байтВС: DF_IN_CALL_BYTES_PER_S,
    разгон: true,
    разгонЖдёт: 0,
    разгонВозвращали: false,
    послеСпада: null,
    dropWhileRamping: false,
    когда: сейчас,
    начало: сейчас,
    следRtt: [],
    следЗамазки: [],
    следОтклика: [],
    хвостСтора: true,
    базаRtt: null,
    базаЗамазки: null,
    базаОтклика: null,
    отклик: null,
    откликОдин: 0,
  };
}

/** 50 ms of data at the rate, in 16 KiB steps, 16 KiB..4 MiB; 4 MiB unregulated. */
export function кусокПриТемпе(rate: number | null): number {
  if (rate === null) return 4 * MiB;
  const chunk = Math.round((rate * 0.05) / (16 * KiB)) * 16 * KiB;
  return Math.min(4 * MiB, Math.max(16 * KiB, chunk));
}

/** Enough requests to keep the pipe full over the round trip, at most the session's count. */
export function слотовПриТемпе(rate: number | null, baseRttMs: number | null, sessionSlots: number): number {
  if (rate === null) return sessionSlots;
  if (rate === 0) return 0;
  const chunk = кусокПриТемпе(rate);
  const seconds = (baseRttMs ?? 50) / 1000 + chunk / MiB;
  return Math.min(sessionSlots, 1 + Math.ceil((rate * seconds) / chunk));
}

interface Rises {
  buffer: number;
  conceal: number;
  delay: number;
  rtt: number;
  response: number;
}

function rises(r: Controller, s: CallHealth): Rises {
  const buffer = s.bufferMs !== null && s.bufferFloorMs !== null ? s.bufferMs - s.bufferFloorMs : 0;
  const conceal = s.concealPct !== null && r.базаЗамазки !== null ? s.concealPct - r.базаЗамазки : 0;
  const rtt = s.rtt !== null && r.базаRtt !== null ? s.rtt - r.базаRtt : 0;
  const response = r.отклик !== null && r.базаОтклика !== null ? r.отклик - r.базаОтклика : 0;
  return { buffer, conceal, rtt, response, delay: Math.max(rtt, response) };
}

export function приговорЗвонку(s: CallHealth, rise: Rises, capacity: number | null, allowed: number): Judgement {
  if (s.reconnecting) return 'пауза';
  if (s.bufferSwollen || rise.conceal >= 1 || rise.buffer >= 40 || rise.delay >= 30) return 'беда';
  if (rise.conceal >= 0.5 || rise.buffer >= 20 || rise.delay >= 10 || (capacity !== null && capacity < 0.8 * allowed)) return 'тесно';
  if (rise.conceal < 0.25 && rise.buffer < 15 && rise.delay < 5) return 'чисто';
  return 'ровно';
}

const minOf = (trace: Trace): number | null => (trace.length ? Math.min(...trace.map(([, v]) => v)) : null);
const keep = (trace: Trace, now: number, value: number | null): Trace => {
  const out = trace.filter(([t]) => now - t <= TRACE_MS);
  if (value !== null && Number.isFinite(value)) out.push([now, value]);
  return out;
};
const clampRate = (rate: number) => Math.round(Math.min(DF_IN_CALL_MAX_BYTES_PER_S, Math.max(DF_IN_CALL_MIN_BYTES_PER_S, rate)));

export interface StepContext {
  сейчас: number;
  отклик: number | null;
  шагОпросаМс?: number;
}

/** One tick of the regulator; returns the next record and its verdict. */
export function шагРегулятора(
  prev: Controller,
  sample: CallHealth | null,
  capacity: number | null,
  wireRate: number,
  { сейчас, отклик }: StepContext,
): { pacer: Controller; verdict: Judgement | null } {
  if (!sample) return { pacer: prev, verdict: null };
  const noFigures = !sample.reconnecting && sample.rtt === null && sample.bufferMs === null && sample.concealPct === null;
  if (noFigures) {
    if (prev.байтВС !== 0) return { pacer: prev, verdict: null };
    return { pacer: { ...новыйРегулятор(сейчас), разгон: false }, verdict: null };
  }
  const r: Controller = { ...prev, когда: сейчас };
  r.следRtt = keep(prev.следRtt, сейчас, sample.rtt);
  if (r.хвостСтора && sample.rttTrace) {
    for (const [t, v] of sample.rttTrace) if (сейчас - t <= TRACE_MS && Number.isFinite(v)) r.следRtt.push([t, v]);
    r.хвостСтора = false;
  }
  r.следЗамазки = keep(prev.следЗамазки, сейчас, sample.concealPct);
  r.следОтклика = keep(prev.следОтклика, сейчас, отклик);
  r.отклик = отклик;
  r.базаRtt = minOf(r.следRtt);
  r.базаЗамазки = minOf(r.следЗамазки);
  r.базаОтклика = minOf(r.следОтклика);

  let rise = rises(r, sample);
  // The server got slower, not the link: rebase the response time instead of throttling.
  if (rise.response >= 5 && rise.rtt < 4 && rise.buffer < 8 && rise.conceal < 1 && !sample.bufferSwollen) {
    r.откликОдин = prev.откликОдин + 1;
    if (r.откликОдин >= REBASE_TICKS && отклик !== null) {
      r.следОтклика = [[сейчас, отклик]];
      r.базаОтклика = отклик;
      r.откликОдин = 0;
      rise = rises(r, sample);
    }
  } else {
    r.откликОдин = 0;
  }

  const allowed = prev.байтВС || DF_IN_CALL_BYTES_PER_S;
  const verdict = приговорЗвонку(sample, rise, capacity, allowed);
  if (verdict === 'пауза') {
    return {
      pacer: { ...r, байтВС: 0, разгон: false, следRtt: [], следЗамазки: [], следОтклика: [], базаRtt: null, базаЗамазки: null, базаОтклика: null, хвостСтора: false, послеСпада: null },
      verdict: verdict,
    };
  }
  const y = allowed;
  const clean = !sample.bufferSwollen && rise.buffer < 8 && rise.delay < 4;
  const lastCut = prev.послеСпада;
  r.послеСпада = null;
  if (prev.dropWhileRamping && !r.разгонВозвращали && clean && (capacity === null || capacity >= 0.8 * y)) {
    r.разгонЖдёт = Math.max(0, prev.разгонЖдёт - 1);
    if (r.разгонЖдёт === 0) {
      r.разгон = true;
      r.разгонВозвращали = true;
      r.dropWhileRamping = false;
    }
  }
  if ((verdict === 'тесно' && lastCut !== null) || (verdict === 'беда' && lastCut === 'беда')) {
    return { pacer: { ...r, байтВС: y, разгон: false }, verdict: verdict };
  }
  if (verdict === 'беда' || verdict === 'тесно') {
    const next =
      verdict === 'беда' ? y * 0.5 : capacity === null ? y * 0.75 : Math.max(y * 0.5, Math.min(y * 0.75, capacity * 0.9));
    if (prev.разгон) {
      r.dropWhileRamping = true;
      r.разгонЖдёт = RAMP_RETURN_TICKS;
    }
    return { pacer: { ...r, байтВС: clampRate(next), разгон: false, послеСпада: verdict }, verdict: verdict };
  }
  if (verdict === 'чисто') {
    if (wireRate < 0.8 * y) return { pacer: { ...r, байтВС: y }, verdict: verdict };
    const grown = r.разгон ? y * 1.5 : y + Math.max(64 * KiB, y * 0.1);
    return { pacer: { ...r, байтВС: clampRate(grown) }, verdict: verdict };
  }
  return { pacer: { ...r, байтВС: y, разгон: false }, verdict: verdict };
}
