// Whether the uplink is narrow (below 3 Mbit/s) or wide, probed now and then while narrow.
import { EARLY_MS } from './sendMode';
import type { SendMode } from './shareOptions';

export const WIDE_BITS = 3_000_000;
const SMALL_START_BITS = 1_500_000;
const OBSERVE_MS = 5750;
const CONTRARY_MS = 3750;
const MODE_STEADY_MS = 9750;
const PROBE_MS = 4000;
const NARROW_START_INTERVAL_MS = 30_000;
const INTERVAL_MS = 60_000;
const MAX_INTERVAL_MS = 480_000;
const CANCEL_BACKOFF_MS = 10_000;
const MAX_CANCELS = 4;
const DEFAULT_TOP_CAP = 2_000_000;
const PROBE_PUSHED_CAP = 3_000_000;

export interface UplinkState {
  узко: boolean;
  против: number;
  противС: number;
  начало: number;
  режим: SendMode;
  режимС: number;
  проверкаВ: number;
  срок: number;
  проверка: boolean;
  проверкаС: number;
  толчков: number;
  отмен: number;
  разведка: boolean;
  разведкаБыла: boolean;
  широкоС: number | null;
  вернутьШироко: boolean;
  вслепую: boolean;
  мера: number | null;
  мераПроверки: number | null;
  мелкийСтарт: boolean;
}

/** A share's uplink state from the remembered uplink (bit/s, null when none). */
export function newUplinkState(remembered: number | null, t: number): UplinkState {
  const narrow = remembered === null || remembered < WIDE_BITS;
  const interval = narrow ? NARROW_START_INTERVAL_MS : INTERVAL_MS;
  return {
    узко: narrow,
    против: 0,
    противС: t,
    начало: t,
    режим: 'текст',
    режимС: t,
    проверкаВ: t + interval,
    срок: interval,
    проверка: false,
    проверкаС: 0,
    толчков: 0,
    отмен: 0,
    разведка: false,
    разведкаБыла: false,
    широкоС: narrow ? null : t,
    вернутьШироко: false,
    вслепую: remembered === null,
    мера: remembered,
    мераПроверки: null,
    мелкийСтарт: remembered !== null && remembered < SMALL_START_BITS,
  };
}

export interface UplinkInput {
  available: number | null;
  mode: SendMode;
  lowFps: boolean;
  firefox: boolean;
  stuck: boolean;
}

export type UplinkOutcome = 'нет' | 'открыт' | 'толчок' | 'отменена' | 'не удалась' | 'узкая' | 'широкая';

const toWide = (state: UplinkState, t: number): UplinkOutcome => {
  state.узко = false;
  state.проверка = false;
  state.срок = INTERVAL_MS;
  state.отмен = 0;
  state.широкоС = t;
  state.против = 0;
  return 'широкая';
};

export function sendStep(state: UplinkState, input: UplinkInput, t: number): UplinkOutcome {
  const outcome = step(state, input, t);
  if (input.mode !== state.режим) {
    state.режим = input.mode;
    state.режимС = t;
  }
  return outcome;
}

function step(state: UplinkState, { available: a, mode, lowFps, firefox, stuck }: UplinkInput, t: number): UplinkOutcome {
  if (stuck && !state.узко && !state.проверка) {
    state.начало = t;
    return 'нет';
  }
  if (state.проверка) {
    if (a !== null && a >= WIDE_BITS) return toWide(state, t);
    if (mode !== state.режим || (mode === 'текст' && !(lowFps || state.вернутьШироко || state.вслепую))) {
      state.проверка = false;
      state.проверкаВ = t + CANCEL_BACKOFF_MS * 2 ** state.отмен;
      state.отмен = Math.min(MAX_CANCELS, state.отмен + 1);
      return 'отменена';
    }
    if (t - state.проверкаС < PROBE_MS - EARLY_MS) {
      state.толчков += 1;
      if (a !== null) state.мераПроверки = Math.max(state.мераПроверки ?? 0, a);
      return 'толчок';
    }
    state.проверка = false;
    state.срок = Math.min(MAX_INTERVAL_MS, state.срок * 2);
    state.проверкаВ = t + state.срок;
    if (state.мераПроверки !== null) state.мера = state.мераПроверки;
    state.вслепую = false;
    return 'не удалась';
  }
  const observed = t - state.начало >= OBSERVE_MS - EARLY_MS;
  if (state.узко && a !== null && a >= WIDE_BITS && !observed) return toWide(state, t);
  if (a !== null && observed && (!state.узко || (mode === 'движение' && firefox))) {
    const contrary = state.узко ? a >= WIDE_BITS : a < WIDE_BITS;
    if (!contrary) {
      state.против = 0;
      if (state.узко) state.проверкаВ = t + state.срок;
    } else {
      if (state.против === 0) state.противС = t;
      state.против += 1;
      if (state.против >= 2 && t - state.противС >= CONTRARY_MS - EARLY_MS) {
        if (state.узко) return toWide(state, t);
        const longWide = state.широкоС !== null && t - state.широкоС >= INTERVAL_MS;
        state.узко = true;
        state.против = 0;
        state.мера = a;
        state.вслепую = false;
        state.проверкаВ = t + state.срок;
        state.разведка = !state.разведкаБыла || longWide;
        state.вернутьШироко = longWide;
        return 'узкая';
      }
    }
  }
  const wantsProbe = mode === 'текст' ? lowFps || state.вернутьШироко || state.вслепую : state.разведка;
  if (state.узко && wantsProbe && a !== null && mode === state.режим && t - state.режимС >= MODE_STEADY_MS - EARLY_MS && t >= state.проверкаВ - EARLY_MS) {
    state.проверка = true;
    state.проверкаС = t;
    state.толчков = 0;
    state.мераПроверки = a;
    if (state.разведка) state.разведкаБыла = true;
    state.разведка = false;
    return 'открыт';
  }
  return 'нет';
}

/** The top encoding's bitrate cap. */
export function topCeiling(state: UplinkState): number {
  if (state.проверка) return state.толчков > 0 ? PROBE_PUSHED_CAP : DEFAULT_TOP_CAP;
  if (state.узко) return state.мера === null ? 300_000 : Math.min(700_000, Math.max(300_000, 0.35 * state.мера));
  return DEFAULT_TOP_CAP;
}
