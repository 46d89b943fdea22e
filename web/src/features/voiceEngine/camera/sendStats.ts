// What the camera's sender reports, in short: the size and rate going out, the cost of encoding a
// frame, the background's cost, and what limits the quality.
import type { MaskTimingsSnapshot } from './maskTimings';

export interface CameraSendSnapshot {
  width: number | null;
  height: number | null;
  fps: number | null;
  limitation: string | null;
  encodeMs: number | null;
  mask: MaskTimingsSnapshot | null;
}

type Entry = Record<string, unknown> & { type?: string; id?: string };
export type StatsReport = ReadonlyMap<string, Entry>;

const num = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** The widest outbound video entry that is neither remote nor inactive. */
function widestOutbound(report: StatsReport): Entry | null {
  let best: Entry | null = null;
  for (const entry of report.values()) {
    if (entry.type !== 'outbound-rtp' || entry.kind !== 'video' || entry.isRemote === true || entry.active === false) continue;
    if (!best || (num(entry.frameWidth) ?? 0) > (num(best.frameWidth) ?? 0)) best = entry;
  }
  return best;
}

export function cameraSendSnapshot(report: StatsReport, mask: MaskTimingsSnapshot | null, previous: StatsReport | null): CameraSendSnapshot | null {
  const entry = widestOutbound(report);
  if (!entry) return null;
  const before = entry.id !== undefined ? previous?.get(entry.id) : undefined;
  let encodeMs: number | null = null;
  const frames = (num(entry.framesEncoded) ?? 0) - (num(before?.framesEncoded) ?? 0);
  const moved = (num(entry.timestamp) ?? 0) > (num(before?.timestamp) ?? Infinity);
  if (before && moved && frames > 0) encodeMs = (((num(entry.totalEncodeTime) ?? 0) - (num(before.totalEncodeTime) ?? 0)) * 1000) / frames;
  const reason = typeof entry.qualityLimitationReason === 'string' ? entry.qualityLimitationReason : null;
  return { width: num(entry.frameWidth), height: num(entry.frameHeight), fps: num(entry.framesPerSecond), limitation: reason && reason !== 'none' ? reason : null, encodeMs, mask };
}

export function cameraSendNote(snapshot: CameraSendSnapshot | null): string | null {
  if (!snapshot) return null;
  const size = snapshot.width && snapshot.height ? `${snapshot.width}×${snapshot.height}` : 'размер ещё не измерен';
  const fps = snapshot.fps !== null ? `${Math.round(snapshot.fps)} к/с` : 'к/с ещё не измерены';
  let note = `${size} · ${fps}`;
  if (snapshot.encodeMs !== null) note += ` · кодирование ${snapshot.encodeMs.toFixed(1)} мс`;
  if (snapshot.mask) note += ` · фон p50 ${snapshot.mask.p50.toFixed(1)} / p95 ${snapshot.mask.p95.toFixed(1)} мс · ${snapshot.mask.quality === 'light' ? 'облегчённая' : 'точная'}`;
  if (snapshot.limitation) note += ` · ограничение ${snapshot.limitation}`;
  return note;
}

export const SEND_STATS_EVERY_MS = 2000;

/** Reads every 2000 ms after the previous read finished; a failed read reports null. */
export function watchCameraSendStats<T>(read: () => Promise<T | null>, callback: (result: T | null) => void): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tick = async () => {
    const result = await read().catch(() => null);
    if (stopped) return;
    callback(result);
    timer = setTimeout(() => void tick(), SEND_STATS_EVERY_MS);
  };
  void tick();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
