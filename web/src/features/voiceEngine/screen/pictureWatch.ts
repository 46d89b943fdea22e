// Watch over received pictures: a stream whose frames stop is healed by toggling or
// re-subscribing; one that keeps receiving data without frames, or stays dark through three
// heals, joins the stuck set (the viewer's reconnect button).
const STALL_WITH_DATA = 2;
const STALL_WITHOUT_DATA = 4;
const HEALS_BEFORE_STUCK = 3;
const HEAL_WINDOW_MS = 1000;
const LIVE_POLLS_TO_SETTLE = 3;
const MAX_HEAL_GAP_MS = 120_000;
const FIRST_HEAL_GAP_MS = 8000;

export interface WatchRecord {
  трек: string;
  кадров: number;
  данных: number;
  стоит: number;
  лечений: number;
  можноПосле: number;
  пауза: boolean;
  живыхПодряд: number;
  кадрПослеЛечения: boolean;
  лечуДо: number;
}

export interface WatchInput {
  track: string;
  frames: number;
  data: number;
  pausedByServer: boolean;
}

export type WatchAction =
  | { вид: 'ничего' }
  | { вид: 'ожила'; лечений: number }
  | { вид: 'встала'; данных: number; лечений: number }
  | { вид: 'лечить'; resubscribe: boolean; попытка: number; данных: number };

const healGap = (heals: number) => Math.min(MAX_HEAL_GAP_MS, FIRST_HEAL_GAP_MS * 2 ** (heals - 1));

export class PictureWatch {
  readonly records = new Map<string, WatchRecord>();
  /** Identities whose picture is stuck; shared with the wait for a share's first picture. */
  readonly стоит = new Set<string>();

  /** A publication that is disabled, undesired or reconnecting: its stall count resets. */
  rest(identity: string, now: number): boolean {
    const record = this.records.get(identity);
    if (record) record.стоит = 0;
    if (record && now >= record.лечуДо && this.стоит.delete(identity)) return true;
    return false;
  }

  forget(identity: string): boolean {
    this.records.delete(identity);
    return this.стоит.delete(identity);
  }

  observe(identity: string, input: WatchInput, now: number): WatchAction {
    let record = this.records.get(identity);
    if (!record || record.трек !== input.track || input.frames < record.кадров || input.data < record.данных) {
      record = { трек: input.track, кадров: input.frames, данных: input.data, стоит: 0, лечений: 0, можноПосле: 0, пауза: false, живыхПодряд: 0, кадрПослеЛечения: true, лечуДо: 0 };
      this.records.set(identity, record);
      return { вид: 'ничего' };
    }
    const newFrames = input.frames > record.кадров;
    const newData = input.data - record.данных;
    record.кадров = input.frames;
    record.данных = input.data;
    if (newFrames) {
      const wasDown = record.стоит > 0 || this.стоит.has(identity);
      record.стоит = 0;
      record.пауза = false;
      record.кадрПослеЛечения = true;
      record.живыхПодряд += 1;
      this.стоит.delete(identity);
      if (record.живыхПодряд >= LIVE_POLLS_TO_SETTLE && record.лечений > 0) {
        record.лечений = 0;
        record.можноПосле = 0;
      }
      return wasDown ? { вид: 'ожила', лечений: record.лечений } : { вид: 'ничего' };
    }
    record.живыхПодряд = 0;
    if (input.pausedByServer) {
      record.пауза = true;
      return { вид: 'ничего' };
    }
    record.стоит += 1;
    const dataFlows = newData > 0;
    if (record.стоит < (dataFlows ? STALL_WITH_DATA : STALL_WITHOUT_DATA)) return { вид: 'ничего' };
    if ((dataFlows || (record.лечений >= HEALS_BEFORE_STUCK && !record.кадрПослеЛечения)) && !this.стоит.has(identity)) {
      this.стоит.add(identity);
      return { вид: 'встала', данных: newData, лечений: record.лечений };
    }
    if (now < record.можноПосле) return { вид: 'ничего' };
    record.лечений += 1;
    record.стоит = 0;
    record.кадрПослеЛечения = false;
    record.лечуДо = now + HEAL_WINDOW_MS;
    record.можноПосле = now + healGap(record.лечений);
    return { вид: 'лечить', resubscribe: dataFlows && record.лечений > 2, попытка: record.лечений, данных: newData };
  }

  /** The viewer's reconnect: a heal window now, the next heal after 8 s. */
  reset(identity: string, now: number): void {
    const record = this.records.get(identity);
    if (!record) return;
    record.стоит = 0;
    record.лечуДо = now + HEAL_WINDOW_MS;
    record.можноПосле = now + FIRST_HEAL_GAP_MS;
  }
}
