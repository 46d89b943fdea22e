// After the box path lost input under load, the microphone runs on the graph; this manager tries to
// come back later: growing pauses after each leave, a probe of the box, CPU calm where the engine
// reports pressure, and at most three returns per call.

import type { PressureSource, PressureState } from './cpuPressure';

export const FIRST_PAUSE_MS = 60_000;
export const CALM_NEEDED_MS = 30_000;
export const RETRY_MS = 10_000;
export const GOOD_PROBE_MS = 60_000;
export const MAX_RETURNS = 3;
const GOOD_RATE = 99.5;

export interface ProbeResult {
  droppedMs: number;
  /** Blocks of 10 ms per second; null when unknown. */
  blocksPerSecond: number | null;
}

export type ReturnAnswer = 'вернулись' | 'некуда' | 'не сейчас';

export interface BoxReturnDeps {
  /** null: nothing to probe now. */
  probe(): Promise<ProbeResult | null>;
  returnToBox(): Promise<ReturnAnswer>;
  pressure: PressureSource | null;
  now?: () => number;
}

export type Waiting = 'ухода' | 'пробы' | 'давления' | 'паузы' | null;

export class BoxReturnManager {
  private departures = 0;
  private returns = 0;
  private tries = 0;
  private failedTries = 0;
  private latest = '';
  private tryFrom = 0;
  private пауза = FIRST_PAUSE_MS;
  private quietSince: number | null = null;
  private underPressure = false;
  private awaitingDeparture = true;
  private занят = false;
  private closed = false;
  private epoch = 0;
  private validUntil = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private unsubscribe: (() => void) | null = null;
  private readonly now: () => number;

  constructor(private readonly deps: BoxReturnDeps) {
    this.now = deps.now ?? Date.now;
  }

  /** The box was left for the graph. */
  ушли(): void {
    if (this.closed) return;
    this.epoch += 1;
    this.departures += 1;
    this.занят = false;
    if (this.returns >= MAX_RETURNS) {
      this.awaitingDeparture = true;
      this.disarm();
      this.decide(`уход ${this.departures}: после ${MAX_RETURNS} возвратов — граф до конца звонка`);
      return;
    }
    this.awaitingDeparture = false;
    this.пауза = FIRST_PAUSE_MS * 2 ** (this.departures - 1);
    this.tryFrom = this.now() + this.пауза;
    this.decide(`уход ${this.departures}: пробовать не раньше чем через ${this.пауза / 1000} с`);
    this.unsubscribe ??= this.deps.pressure?.subscribe((state) => this.onPressure(state)) ?? null;
    this.arm();
  }

  close(): void {
    this.closed = true;
    this.epoch += 1;
    this.disarm();
    this.unsubscribe?.();
    this.unsubscribe = null;
  }

  snapshot() {
    return {
      уходов: this.departures,
      возвратов: this.returns,
      проб: this.tries,
      пробНеудачных: this.failedTries,
      последнее: this.latest,
      ждём: this.waiting(),
    };
  }

  private waiting(): Waiting {
    if (this.closed) return null;
    if (this.awaitingDeparture) return 'ухода';
    if (this.занят) return 'паузы';
    if (this.underPressure && this.quietSince === null) return 'давления';
    return 'пробы';
  }

  private decide(text: string): void {
    this.latest = text;
    console.info(`[mic] возврат на коробку: ${text}`);
  }

  private onPressure(state: PressureState): void {
    this.underPressure = true;
    if (state === 'nominal' || state === 'fair') this.quietSince ??= this.now();
    else this.quietSince = null;
    if (!this.занят) this.arm();
  }

  private disarm(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private arm(): void {
    this.disarm();
    if (this.closed || this.awaitingDeparture || this.занят) return;
    let due = this.tryFrom;
    if (this.underPressure) {
      // With pressure reports the CPU must have been calm for 30 s; without a calm clock, wait.
      if (this.quietSince === null) return;
      due = Math.max(due, this.quietSince + CALM_NEEDED_MS);
    }
    this.timer = setTimeout(() => void this.attempt(), Math.max(0, due - this.now()));
  }

  private retryIn(ms: number, text: string): void {
    this.tryFrom = this.now() + ms;
    this.decide(text);
  }

  private async attempt(): Promise<void> {
    this.timer = null;
    const epoch = this.epoch;
    this.занят = true;
    try {
      if (this.validUntil <= this.now()) {
        const probe = await this.deps.probe();
        if (epoch !== this.epoch) return;
        if (!probe) {
          this.retryIn(RETRY_MS, 'проба не на чем — повтор через 10 с');
          return;
        }
        this.tries += 1;
        const rate = probe.blocksPerSecond;
        const good = probe.droppedMs === 0 && rate !== null && rate >= GOOD_RATE;
        if (!good) {
          this.failedTries += 1;
          this.пауза *= 2;
          this.retryIn(this.пауза, `проба не годна (${probe.droppedMs} мс выброшено, ${rate === null ? '?' : rate.toFixed(1)} блоков/с) — следующая через ${this.пауза / 1000} с`);
          return;
        }
        this.validUntil = this.now() + GOOD_PROBE_MS;
      }
      const answer = await this.deps.returnToBox();
      if (epoch !== this.epoch) return;
      if (answer === 'не сейчас') {
        this.retryIn(RETRY_MS, 'не сейчас — повтор через 10 с');
      } else if (answer === 'некуда') {
        this.awaitingDeparture = true;
        this.decide('некуда — ждём следующего ухода');
      } else {
        this.returns += 1;
        this.awaitingDeparture = true;
        this.decide(`возврат ${this.returns} на коробку (после ухода ${this.departures})`);
      }
    } catch (error) {
      if (epoch !== this.epoch) return;
      this.пауза *= 2;
      this.retryIn(this.пауза, `попытка сорвалась (${error instanceof Error ? error.message : String(error)}) — следующая через ${this.пауза / 1000} с`);
    } finally {
      if (epoch === this.epoch) {
        this.занят = false;
        this.arm();
      }
    }
  }
}
