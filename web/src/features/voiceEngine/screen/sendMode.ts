// Text or motion: told from how many frames the source delivers and how big the encoded frames are.
import type { SendMode } from './shareOptions';

/** Time comparisons accept this much early, so 2-second polls meet 4- and 10-second marks. */
export const EARLY_MS = 250;
const MAX_GAP_MS = 30_000;
const QUICK_EXIT_SPACING_MS = 30_000;

export interface ModeSample {
  /** Frames the source delivered so far. */
  sourceFrames: number;
  /** Frames and bytes the encoder produced so far, all layers. */
  encodedFrames: number;
  encodedBytes: number;
  topFrames: number;
  topBytes: number;
  lowerBytes: number;
  /** Sum of the lower layers' target bitrates, bit/s. */
  lowerTarget: number;
}

export interface ModeState {
  режим: SendMode;
  движениеМс: number;
  опросовДвижения: number;
  сНачала: boolean;
  покойМс: number;
  покойПоРазмеру: boolean;
  движениеС: number | null;
  быстрыйВыходВ: number;
  быстрыйВыход: boolean;
  прошлый: { sample: ModeSample; t: number } | null;
  кс: number | null;
  закреплён: boolean;
}

export const newModeState = (pinned: boolean): ModeState => ({
  режим: 'текст',
  движениеМс: 0,
  опросовДвижения: 0,
  сНачала: true,
  покойМс: 0,
  покойПоРазмеру: false,
  движениеС: null,
  быстрыйВыходВ: -Infinity,
  быстрыйВыход: true,
  прошлый: null,
  кс: null,
  закреплён: pinned,
});

const goesBack = (now: ModeSample, before: ModeSample) => (Object.keys(now) as (keyof ModeSample)[]).some((key) => key !== 'lowerTarget' && now[key] < before[key]);

/** One poll's mode step; answers the mode afterwards. */
export function modeStep(state: ModeState, sample: ModeSample, t: number): SendMode {
  const previous = state.прошлый;
  state.прошлый = { sample, t };
  if (!previous) return state.режим;
  const dt = t - previous.t;
  if (dt <= 0 || dt > MAX_GAP_MS || goesBack(sample, previous.sample)) return state.режим;
  const seconds = dt / 1000;
  const fps = (sample.sourceFrames - previous.sample.sourceFrames) / seconds;
  state.кс = fps;
  if (state.закреплён) return state.режим;
  const encoded = sample.encodedFrames - previous.sample.encodedFrames;
  const frameSize = encoded > 0 ? (sample.encodedBytes - previous.sample.encodedBytes) / encoded : 0;
  const sourceDelta = sample.sourceFrames - previous.sample.sourceFrames;

  if (state.режим === 'текст') {
    const motion = fps >= 15 && (frameSize >= 6000 || (frameSize >= 2000 && encoded <= sourceDelta / 2));
    if (!motion) {
      state.движениеМс = 0;
      state.опросовДвижения = 0;
      return state.режим;
    }
    state.движениеМс += dt;
    state.опросовДвижения += 1;
    const needed = state.сНачала ? 4000 : 10_000;
    if (state.движениеМс >= needed - EARLY_MS && state.опросовДвижения >= 2) {
      state.режим = 'движение';
      state.сНачала = false;
      state.движениеС = t;
      state.быстрыйВыход = t - state.быстрыйВыходВ > QUICK_EXIT_SPACING_MS;
      state.движениеМс = 0;
      state.опросовДвижения = 0;
      state.покойМс = 0;
    }
    return state.режим;
  }

  const topFrames = sample.topFrames - previous.sample.topFrames;
  const topSize = topFrames > 0 ? (sample.topBytes - previous.sample.topBytes) / topFrames : 0;
  const lowerRate = ((sample.lowerBytes - previous.sample.lowerBytes) * 8) / seconds;
  const small = topFrames > 0 && topSize < 6000;
  const starved = topFrames === 0 && sample.lowerTarget > 0 && lowerRate < 0.3 * sample.lowerTarget;
  const calm = fps <= 5 || (state.быстрыйВыход && (small || starved));
  if (!calm) {
    state.покойМс = 0;
    state.покойПоРазмеру = false;
    return state.режим;
  }
  state.покойМс += dt;
  state.покойПоРазмеру ||= small || starved;
  const motionLasted = t - (state.движениеС ?? t);
  const short = motionLasted < 20_000;
  const needed = short && state.быстрыйВыход ? 4000 : 8000;
  if (state.покойМс >= needed - EARLY_MS) {
    if (state.покойПоРазмеру || short) state.быстрыйВыходВ = t;
    state.режим = 'текст';
    state.сНачала = false;
    state.покойМс = 0;
    state.покойПоРазмеру = false;
    state.движениеС = null;
  }
  return state.режим;
}
