// The pace of a running DeepFilterNet download: holds, the call-health provider, the regulator's
// ticks over a download session's wire accounting, and the token bucket before each chunk.

import {
  DF_ПОТОКОВ,
  DF_ТАКТОВ_НА_ОПРОС_СКРЫТО,
  DF_ТАКТ_МС,
  кусокПриТемпе,
  новыйРегулятор,
  слотовПриТемпе,
  шагРегулятора,
  type CallHealth,
  type Controller,
} from './deepFilterPace';

export interface PaceClock {
  now(): number;
  sleep(ms: number): Promise<void>;
  hidden(): boolean;
}

interface Hold {
  байтВС: number | null;
}

/** One download's wire accounting, shared by the loader and the regulator's ticks. */
export class PaceSession {
  slots = DF_ПОТОКОВ;
  lastSlotChange = -Infinity;
  bytes = 0;
  tickStart: number;
  onWire = 0;
  busySince: number | null = null;
  busyMs = 0;
  responseTimes: number[] = [];
  wholeRunning = 0;
  wholeEndedAt = -Infinity;
  readonly chunkRequests = new Set<AbortController>();
  running = true;

  constructor(now: number) {
    this.tickStart = now;
  }

  requestStarted(now: number): void {
    if (this.onWire === 0) this.busySince = now;
    this.onWire += 1;
  }

  requestEnded(now: number): void {
    this.onWire = Math.max(0, this.onWire - 1);
    if (this.onWire === 0 && this.busySince !== null) {
      this.busyMs += now - this.busySince;
      this.busySince = null;
    }
  }

  replan(reason: string): void {
    for (const request of this.chunkRequests) request.abort(new DOMException(reason, 'AbortError'));
  }
}

export const REPLAN = 'ход загрузки перестроен';

export class DownloadPace {
  private provider: (() => CallHealth | null) | null = null;
  private readonly holds = new Set<Hold>();
  private regulator: Controller | null = null;
  private session: PaceSession | null = null;
  private listeners = new Set<() => void>();
  private allowance = 0;
  private bucketAt = 0;
  private ticking = false;

  constructor(private readonly clock: PaceClock) {}

  setCallHealthProvider(provider: (() => CallHealth | null) | null): void {
    this.provider = provider;
    this.evaluate();
  }

  readCallHealth(): CallHealth | null {
    try {
      return this.provider?.() ?? null;
    } catch {
      return null;
    }
  }

  /** A hold caps the rate; without a rate it asks for regulation. Returns its release. */
  holdBack(bytesPerSecond?: number): () => void {
    const hold: Hold = { байтВС: bytesPerSecond ?? null };
    this.holds.add(hold);
    this.evaluate();
    return () => {
      if (!this.holds.delete(hold)) return;
      this.evaluate();
      const sample = this.readCallHealth();
      if (this.regulator && sample?.reconnecting) {
        this.step(sample, null, 0, null);
        this.session?.replan(REPLAN);
      }
    };
  }

  regulated(): boolean {
    return this.regulator !== null;
  }

  /** The allowed rate in bytes per second, null when unlimited. */
  rate(): number | null {
    let rate = this.regulator ? this.regulator.байтВС : null;
    for (const hold of this.holds) {
      if (hold.байтВС !== null) rate = rate === null ? hold.байтВС : Math.min(rate, hold.байтВС);
    }
    return rate;
  }

  pace(): { байтВС: number | null; потоков: number; кусок: number } {
    const rate = this.rate();
    const slots = this.session?.slots ?? DF_ПОТОКОВ;
    return { байтВС: rate, потоков: слотовПриТемпе(rate, this.regulator?.базаRtt ?? null, slots), кусок: кусокПриТемпе(rate) };
  }

  /** The token bucket before a chunk request of n bytes. */
  async wait(n: number, signal: AbortSignal): Promise<void> {
    for (;;) {
      if (signal.aborted) throw signal.reason;
      const rate = this.rate();
      if (rate === null) return;
      const now = this.clock.now();
      if (rate > 0) {
        this.allowance = Math.min(n, this.allowance + (rate * (now - this.bucketAt)) / 1000);
        this.bucketAt = now;
        if (this.allowance >= n - rate / 1000) {
          this.allowance -= n;
          return;
        }
      } else {
        this.bucketAt = now;
      }
      const missing = rate > 0 ? ((n - this.allowance) * 1000) / rate : DF_ТАКТ_МС;
      await Promise.race([this.clock.sleep(Math.max(1, missing)), this.changed()]);
    }
  }

  /** A new download session: regulated and not paused, the regulator restarts at 256 KiB/s. */
  startSession(): PaceSession {
    const session = new PaceSession(this.clock.now());
    this.session = session;
    if (this.regulator && this.regulator.байтВС !== 0) this.regulator = новыйРегулятор(this.clock.now());
    void this.run(session);
    return session;
  }

  endSession(session: PaceSession): void {
    session.running = false;
    if (this.session === session) this.session = null;
    this.notify();
  }

  changed(): Promise<void> {
    return new Promise((resolve) => {
      const once = () => {
        this.listeners.delete(once);
        resolve();
      };
      this.listeners.add(once);
    });
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }

  private evaluate(): void {
    const wanted = [...this.holds].some((h) => h.байтВС === null) || this.readCallHealth() !== null;
    if (wanted && !this.regulator) {
      this.regulator = новыйРегулятор(this.clock.now());
      const sample = this.readCallHealth();
      if (sample?.reconnecting) this.step(sample, null, 0, null);
      this.allowance = 0;
      this.bucketAt = this.clock.now();
      this.session?.replan(REPLAN);
    } else if (!wanted && this.regulator) {
      this.regulator = null;
    }
    this.notify();
  }

  private step(sample: CallHealth | null, capacity: number | null, wireRate: number, response: number | null): boolean {
    if (!this.regulator) return false;
    const before = this.regulator;
    const { pacer: controller } = шагРегулятора(before, sample, capacity, wireRate, { сейчас: this.clock.now(), отклик: response });
    this.regulator = controller;
    this.notify();
    return controller.байтВС === 0 && before.байтВС !== 0;
  }

  // Ticks every 2 s (6 s in a hidden document) while the session runs.
  private async run(session: PaceSession): Promise<void> {
    if (this.ticking) return;
    this.ticking = true;
    try {
      while (session.running && this.session === session) {
        if (!this.regulator) {
          await this.clock.sleep(1000);
          this.evaluate();
          continue;
        }
        const period = DF_ТАКТ_МС * (this.clock.hidden() ? DF_ТАКТОВ_НА_ОПРОС_СКРЫТО : 1);
        await this.clock.sleep(period);
        if (!session.running || !this.regulator) continue;
        this.tick(session);
      }
    } finally {
      this.ticking = false;
    }
  }

  tick(session: PaceSession): void {
    const now = this.clock.now();
    const elapsed = Math.max(1, now - session.tickStart);
    const busy = session.busyMs + (session.busySince !== null ? now - session.busySince : 0);
    const wireRate = (session.bytes * 1000) / elapsed;
    const capacity = busy >= 0.9 * elapsed ? wireRate : null;
    const response = session.responseTimes.length ? Math.min(...session.responseTimes) : null;
    session.bytes = 0;
    session.busyMs = 0;
    if (session.busySince !== null) session.busySince = now;
    session.responseTimes = [];
    session.tickStart = now;
    const regulator = this.regulator;
    if (!regulator) return;
    const wholeRecent = session.wholeRunning > 0 || now - session.wholeEndedAt < 2 * DF_ТАКТ_МС;
    const { pacer: controller } = шагРегулятора(regulator, this.readCallHealth(), capacity, wireRate, { сейчас: now, отклик: response });
    const pauses = controller.байтВС === 0 && regulator.байтВС !== 0;
    const raisesOnly = controller.байтВС > regulator.байтВС && controller.разгон === regulator.разгон;
    if (wholeRecent && !pauses && !raisesOnly) return;
    this.regulator = controller;
    if (pauses) session.replan(REPLAN);
    this.notify();
  }
}
