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
  вернуть(): Promise<ReturnAnswer>;
  pressure: PressureSource | null;
  now?: () => number;
}

export type Waiting = 'ухода' | 'пробы' | 'давления' | 'паузы' | null;

export class BoxReturnManager {
  private уходов = 0;
  private возвратов = 0;
  private проб = 0;
  private пробНеудачных = 0;
  private последнее = '';
  private пробоватьС = 0;
  private пауза = FIRST_PAUSE_MS;
  private тихоС: number | null = null;
  private давлениеЕсть = false;
  private ждёмУхода = true;
  private занят = false;
  private закрыт = false;
  private эпоха = 0;
  private годнаДо = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private unsubscribe: (() => void) | null = null;
  private readonly now: () => number;

  constructor(private readonly deps: BoxReturnDeps) {
    this.now = deps.now ?? Date.now;
  }

  /** The box was left for the graph. */
  ушли(): void {
    if (this.закрыт) return;
    this.эпоха += 1;
    this.уходов += 1;
    this.занят = false;
    if (this.возвратов >= MAX_RETURNS) {
      this.ждёмУхода = true;
      this.disarm();
      this.decide(`уход ${this.уходов}: после ${MAX_RETURNS} возвратов — граф до конца звонка`);
      return;
    }
    this.ждёмУхода = false;
    this.пауза = FIRST_PAUSE_MS * 2 ** (this.уходов - 1);
    this.пробоватьС = this.now() + this.пауза;
    this.decide(`уход ${this.уходов}: пробовать не раньше чем через ${this.пауза / 1000} с`);
    this.unsubscribe ??= this.deps.pressure?.subscribe((state) => this.onPressure(state)) ?? null;
    this.arm();
  }

  close(): void {
    this.закрыт = true;
    this.эпоха += 1;
    this.disarm();
    this.unsubscribe?.();
    this.unsubscribe = null;
  }

  snapshot() {
    return {
      уходов: this.уходов,
      возвратов: this.возвратов,
      проб: this.проб,
      пробНеудачных: this.пробНеудачных,
      последнее: this.последнее,
      ждём: this.waiting(),
    };
  }

  private waiting(): Waiting {
    if (this.закрыт) return null;
    if (this.ждёмУхода) return 'ухода';
    if (this.занят) return 'паузы';
    if (this.давлениеЕсть && this.тихоС === null) return 'давления';
    return 'пробы';
  }

  private decide(text: string): void {
    this.последнее = text;
    console.info(`[mic] возврат на коробку: ${text}`);
  }

  private onPressure(state: PressureState): void {
    this.давлениеЕсть = true;
    if (state === 'nominal' || state === 'fair') this.тихоС ??= this.now();
    else this.тихоС = null;
    if (!this.занят) this.arm();
  }

  private disarm(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private arm(): void {
    this.disarm();
    if (this.закрыт || this.ждёмУхода || this.занят) return;
    let due = this.пробоватьС;
    if (this.давлениеЕсть) {
      // With pressure reports the CPU must have been calm for 30 s; without a calm clock, wait.
      if (this.тихоС === null) return;
      due = Math.max(due, this.тихоС + CALM_NEEDED_MS);
    }
    this.timer = setTimeout(() => void this.attempt(), Math.max(0, due - this.now()));
  }

  private retryIn(ms: number, text: string): void {
    this.пробоватьС = this.now() + ms;
    this.decide(text);
  }

  private async attempt(): Promise<void> {
    this.timer = null;
    const epoch = this.эпоха;
    this.занят = true;
    try {
      if (this.годнаДо <= this.now()) {
        const probe = await this.deps.probe();
        if (epoch !== this.эпоха) return;
        if (!probe) {
          this.retryIn(RETRY_MS, 'проба не на чем — повтор через 10 с');
          return;
        }
        this.проб += 1;
        const rate = probe.blocksPerSecond;
        const good = probe.droppedMs === 0 && rate !== null && rate >= GOOD_RATE;
        if (!good) {
          this.пробНеудачных += 1;
          this.пауза *= 2;
          this.retryIn(this.пауза, `проба не годна (${probe.droppedMs} мс выброшено, ${rate === null ? '?' : rate.toFixed(1)} блоков/с) — следующая через ${this.пауза / 1000} с`);
          return;
        }
        this.годнаДо = this.now() + GOOD_PROBE_MS;
      }
      const answer = await this.deps.вернуть();
      if (epoch !== this.эпоха) return;
      if (answer === 'не сейчас') {
        this.retryIn(RETRY_MS, 'не сейчас — повтор через 10 с');
      } else if (answer === 'некуда') {
        this.ждёмУхода = true;
        this.decide('некуда — ждём следующего ухода');
      } else {
        this.возвратов += 1;
        this.ждёмУхода = true;
        this.decide(`возврат ${this.возвратов} на коробку (после ухода ${this.уходов})`);
      }
    } catch (error) {
      if (epoch !== this.эпоха) return;
      this.пауза *= 2;
      this.retryIn(this.пауза, `попытка сорвалась (${error instanceof Error ? error.message : String(error)}) — следующая через ${this.пауза / 1000} с`);
    } finally {
      if (epoch === this.эпоха) {
        this.занят = false;
        this.arm();
      }
    }
  }
}
