// How the store shows the call's quality: a worse level only once it has lasted 5 s (at once when
// nothing was known yet or the call is lost), a better one at once; and the round-trip trace.
import type { QualityLevel } from './roomSeam';
import type { VoiceFields } from './state';

export const QUALITY_HOLD_MS = 5000;
export const СЛЕДА_ЗАМЕРОВ = 60;
const TRACE_STEP_MS = 900;

const RANK: Record<QualityLevel, number> = { lost: 0, poor: 1, good: 2, excellent: 3, unknown: 3 };

export const worseLevel = (a: QualityLevel, b: QualityLevel): QualityLevel => (RANK[a] <= RANK[b] ? a : b);

/**
 * The server's level capped by the round trip; without a server estimate (a listen-only call may
 * never get one) the round trip alone judges, and with neither the level stays unknown.
 */
export function judgedLevel(server: QualityLevel, rttMs: number | null): QualityLevel {
  if (server === 'unknown') return rttMs === null ? 'unknown' : rttCeiling(rttMs);
  return worseLevel(server, rttCeiling(rttMs));
}

/** The level a round trip allows at most. */
export function rttCeiling(rttMs: number | null): QualityLevel {
  if (rttMs === null) return 'excellent';
  if (rttMs > 300) return 'poor';
  if (rttMs > 150) return 'good';
  return 'excellent';
}

/** One shown level that follows the engine's levels with the hold. */
export class LevelHold {
  private shown: QualityLevel = 'unknown';
  private worseSince: number | null = null;

  take(level: QualityLevel, now: number): QualityLevel {
    if (RANK[level] >= RANK[this.shown] || this.shown === 'unknown' || level === 'lost') {
      this.shown = level;
      this.worseSince = null;
      return level;
    }
    this.worseSince ??= now;
    if (now - this.worseSince >= QUALITY_HOLD_MS) {
      this.shown = level;
      this.worseSince = null;
    }
    return this.shown;
  }
}

let lastTraceAt = -Infinity;

/** The trace grown by a round trip at most every 900 ms, its last 60 values kept. */
export function продлитьСлед(trace: number[], rtt: number | null, now: number): number[] {
  if (rtt === null || now - lastTraceAt < TRACE_STEP_MS) return trace;
  lastTraceAt = now;
  return [...trace, rtt].slice(-СЛЕДА_ЗАМЕРОВ);
}

/** The next round trip joins the trace whatever the spacing. */
export function забытьШагСледа(): void {
  lastTraceAt = -Infinity;
}

type QualityFields = Pick<VoiceFields, 'quality' | 'качествоLiveKit' | 'rttTrace'>;

/** The holds of one connection: the icon and the SDK's own level, and the trace they grow. */
export function qualityHolds(): (update: { quality: QualityLevel; качествоLiveKit: QualityLevel; confirmedReceiveImpairment: boolean; rtt: number | null }, trace: number[], now: number) => QualityFields {
  const icon = new LevelHold();
  const sdk = new LevelHold();
  return (update, trace, now) => {
    const held = icon.take(update.quality, now);
    return {
      quality: update.confirmedReceiveImpairment ? 'poor' : judgedLevel(held, update.rtt),
      качествоLiveKit: sdk.take(update.качествоLiveKit, now),
      rttTrace: продлитьСлед(trace, update.rtt, now),
    };
  };
}
