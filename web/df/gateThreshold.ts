// In Auto mode the gate's open threshold follows the measured noise floor inside a corridor of
// -60..-42 dBFS, moving up by at least 1 dB and down by at least 6 dB, at most every 15 s and only
// after two quiet readings. Calibration is remembered per capture for 5 minutes.

export const GATE_MIN_DB = -60;
export const GATE_MAX_DB = -42;
export const GATE_DEFAULT_DB = -45;
const WINDOW = 80;
const EARLY_READINGS = 16;
const UP_DB = 1;
const DOWN_DB = 6;
const SWAP_MS = 15_000;
const QUIET_TICKS = 2;
const CHUNK = 8;
const SILENCE_DB = -99;
const MEMORY_MS = 5 * 60_000;
const MEMORY_ENTRIES = 32;

export const clampGateDb = (db: number) => Math.min(GATE_MAX_DB, Math.max(GATE_MIN_DB, db));
export const rmsToDb = (rms: number) => 20 * Math.log10(Math.max(rms, 0.00001));
export const thresholdForFloor = (floor: number) => clampGateDb(floor + 9);
export const startGateDb = (setting: { auto: boolean; thresholdDb: number }, denoised: boolean) =>
  setting.auto && denoised ? GATE_MIN_DB : setting.thresholdDb;
export const nextQuietTicks = (ticks: number, reading: number, threshold: number) =>
  reading <= threshold ? ticks + 1 : 0;

export function gateCloseDb(open: number, floor?: number | null): number {
  if (floor === undefined || floor === null || !Number.isFinite(floor)) return open - 3;
  return Math.max(open - 3, Math.min(floor + 6, open));
}

export function floorOfWindow(readings: readonly number[]): number | null {
  if (readings.length === 0) return null;
  const minima: number[] = [];
  for (let i = 0; i < readings.length; i += CHUNK) minima.push(Math.min(...readings.slice(i, i + CHUNK)));
  minima.sort((a, b) => a - b);
  const base = minima.length > 1 ? minima[1] : minima[0];
  const near = readings.filter((r) => r <= base + 15).sort((a, b) => a - b);
  if (near.length < 4) return base;
  return Math.max(base, near[Math.floor(near.length * 0.75)]);
}

interface TrackerView {
  window: readonly number[];
  openDb: number;
  closeDb: number;
  everAdapted: boolean;
  guess: boolean;
  lastSwapAt: number;
  quietTicks: number;
}

/** The decision rule: the new threshold, or null to keep the current one. */
export function nextGateDb(tracker: TrackerView, candidate: number | null, now: number): number | null {
  if (candidate === null) return null;
  const current = tracker.openDb;
  const closeMoved = Math.abs(gateCloseDb(candidate, floorOfWindow(tracker.window)) - tracker.closeDb) >= 1;
  if (candidate === current && !closeMoved) return null;
  if (tracker.everAdapted && !tracker.guess && candidate !== current) {
    const needed = candidate > current ? UP_DB : DOWN_DB;
    if (Math.abs(candidate - current) < needed) return null;
  }
  if (now - tracker.lastSwapAt < SWAP_MS) return null;
  if (tracker.quietTicks < QUIET_TICKS) return null;
  return candidate;
}

interface Calibration {
  окно: number[];
  порог: number;
  адаптирован: boolean;
  догадка: boolean;
  когда: number;
}

// Shared by every tracker of the page.
const calibrations = new Map<string, Calibration>();

export function forgetGateCalibrations(): void {
  calibrations.clear();
}

export interface GateReadout {
  floorDb: number | null;
  thresholdDb: number;
  everAdapted: boolean;
}

export class GateTracker implements TrackerView {
  window: number[] = [];
  quietTicks = 0;
  lastSwapAt = -Infinity;
  everAdapted = false;
  guess = false;
  openDb: number;
  closeDb: number;
  floorDb: number | null = null;
  captureKey: string | null = null;

  constructor(startDb = GATE_DEFAULT_DB) {
    this.openDb = startDb;
    this.closeDb = gateCloseDb(startDb);
  }

  observe(rms: number, now: number): { openDb: number; closeDb: number } | null {
    return this.observeDb(rmsToDb(rms), now);
  }

  observeDb(db: number, now: number): { openDb: number; closeDb: number } | null {
    this.floorDb = db;
    if (this.window.length === 0 && db <= SILENCE_DB) return null;
    this.window.push(db);
    if (this.window.length > WINDOW) this.window.shift();
    const candidate = this.candidate();
    const decision = nextGateDb(this, candidate, now);
    this.quietTicks = nextQuietTicks(this.quietTicks, db, candidate ?? this.openDb);
    const full = this.window.length === WINDOW;
    if (decision === null) {
      if (this.guess && full && candidate === this.openDb) this.guess = false;
      return null;
    }
    this.openDb = decision;
    this.lastSwapAt = now;
    this.everAdapted = true;
    this.guess = !full;
    this.quietTicks = 0;
    this.closeDb = gateCloseDb(decision, floorOfWindow(this.window));
    return { openDb: this.openDb, closeDb: this.closeDb };
  }

  rebuild(keep: boolean, openDb: number): void {
    if (!keep) {
      this.window = [];
      this.guess = false;
      this.floorDb = null;
      this.openDb = openDb;
      this.closeDb = gateCloseDb(openDb);
      this.everAdapted = false;
    }
    this.quietTicks = 0;
    this.lastSwapAt = -Infinity;
  }

  rebuildForCapture(key: string | null, adaptive: boolean, openDb: number, now = Date.now()): boolean {
    let kept = false;
    if (adaptive && key !== null) kept = key === this.captureKey || this.перенять(key, now);
    this.rebuild(kept, openDb);
    this.captureKey = adaptive ? key : null;
    return kept;
  }

  readout(): GateReadout {
    return { floorDb: this.floorDb, thresholdDb: this.openDb, everAdapted: this.everAdapted };
  }

  measuredFloorDb(): number | null {
    return this.window.length === WINDOW ? floorOfWindow(this.window) : null;
  }

  threshold(): number {
    return this.openDb;
  }

  setThreshold(db: number): void {
    this.openDb = db;
    this.closeDb = gateCloseDb(db);
    this.everAdapted = false;
    this.guess = false;
    this.quietTicks = 0;
    this.lastSwapAt = -Infinity;
  }

  запомнить(key: string | null, now = Date.now()): void {
    if (key === null || this.window.length < WINDOW) return;
    if (!calibrations.has(key)) {
      for (const [k, entry] of calibrations) if (now - entry.когда > MEMORY_MS) calibrations.delete(k);
    }
    calibrations.delete(key);
    calibrations.set(key, {
      окно: [...this.window],
      порог: this.openDb,
      адаптирован: this.everAdapted,
      догадка: this.guess,
      когда: now,
    });
    if (calibrations.size > MEMORY_ENTRIES) calibrations.delete(calibrations.keys().next().value as string);
  }

  перенять(key: string, now = Date.now()): boolean {
    const entry = calibrations.get(key);
    if (!entry) return false;
    if (now - entry.когда > MEMORY_MS) {
      calibrations.delete(key);
      return false;
    }
    this.window = [...entry.окно];
    this.openDb = entry.порог;
    this.closeDb = gateCloseDb(entry.порог, floorOfWindow(this.window));
    this.everAdapted = entry.адаптирован;
    this.guess = entry.догадка;
    this.floorDb = this.window[this.window.length - 1] ?? null;
    return true;
  }

  private candidate(): number | null {
    const floor = floorOfWindow(this.window);
    if (floor === null) return null;
    if (this.window.length === WINDOW) return thresholdForFloor(floor);
    if (this.window.length >= EARLY_READINGS) {
      const early = thresholdForFloor(floor);
      return early <= this.openDb - DOWN_DB ? early : null;
    }
    return null;
  }
}
