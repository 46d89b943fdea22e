// The microphone's estimated delay: the stages the current processing and path add, what the
// suppressors, the gate and the short path cost. The voice bar's cards and the settings page show
// these numbers as they are.
import type { Denoiser } from './storedSettings';

export interface MicSettings {
  denoiser: Denoiser;
  gateOn: boolean;
  micBoost: number;
}

export interface MicStage {
  kind: 'path' | 'model';
  label: string;
  ms: number;
  оценка?: true;
}

export type ModelPath = 'box' | 'graph' | 'none';

const BOOST_FLOOR = 1.01;
export const denoiseOn = (denoiser: Denoiser): boolean => denoiser === 'rnnoise' || denoiser === 'deepfilter';
export const processesMic = ({ denoiser, gateOn, micBoost }: MicSettings): boolean => denoiseOn(denoiser) || gateOn || micBoost > BOOST_FLOOR;

/** The path the estimates count on: the engine's during a call, else what the settings would choose. */
export function modelPath(settings: MicSettings & { shortMicPath: boolean; micPath: string; connected: boolean }, boxPossible: boolean): ModelPath {
  if (settings.connected) return settings.micPath === 'box' || settings.micPath === 'native' ? 'box' : settings.micPath === 'graph' ? 'graph' : 'none';
  if (!processesMic(settings)) return 'none';
  return settings.shortMicPath && boxPossible ? 'box' : 'graph';
}

/** The estimated microphone stages of one path with the given processing. */
export function micStages(path: ModelPath, settings: MicSettings): MicStage[] {
  if (path === 'none') return [];
  const rnnoise: MicStage = { kind: 'model', label: 'новая модель RNNoise: ещё 10 мс упреждения (оценка)', ms: 10, оценка: true };
  if (path === 'box') {
    const parts = [denoiseOn(settings.denoiser) ? 'шумодав' : null, settings.gateOn ? 'гейт' : null, settings.micBoost > BOOST_FLOOR ? 'усиление' : null].filter(Boolean);
    const deep = settings.denoiser === 'deepfilter';
    const stage: MicStage = { kind: 'path', label: `${parts.join(' и ')} коротким путём${deep ? ' (оценка)' : ''}`, ms: 12, ...(deep ? { оценка: true as const } : {}) };
    return settings.denoiser === 'rnnoise' ? [stage, rnnoise] : [stage];
  }
  if (settings.denoiser === 'deepfilter') return [{ kind: 'path', label: 'шумодав и гейт обычным путём (оценка)', ms: 47, оценка: true }];
  if (settings.denoiser === 'rnnoise') return [{ kind: 'path', label: 'шумодав и гейт обычным путём', ms: 51 }, rnnoise];
  const plain = settings.gateOn && settings.micBoost > BOOST_FLOOR ? 'гейт и усиление' : settings.gateOn ? 'шумовой гейт' : 'усиление';
  return [{ kind: 'path', label: `${plain} обычным путём`, ms: 40 }];
}

export const stagesMs = (stages: readonly MicStage[]): number => stages.reduce((sum, stage) => sum + stage.ms, 0);

/** What the chosen engine adds over the browser's own suppression on this path. */
export function suppressorCostMs(path: ModelPath, settings: MicSettings): number {
  return stagesMs(micStages(path, settings)) - stagesMs(micStages(path, { ...settings, denoiser: 'browser' }));
}

export function shortPathSavingMs(settings: MicSettings): number {
  return stagesMs(micStages('graph', settings)) - stagesMs(micStages('box', settings));
}

export interface LatencyModel {
  path: ModelPath;
  stages: MicStage[];
  /** What RNNoise and DeepFilterNet would add over the browser's suppression, on the path they would take. */
  rnnoiseMs: number;
  deepFilterMs: number;
  /** What the gate adds to the rest of the processing: nothing when something else already runs. */
  gateMs: number;
  normalMs: number;
  shortMs: number;
}

export function latencyModel(settings: MicSettings & { shortMicPath: boolean; micPath: string; connected: boolean }, boxPossible: boolean): LatencyModel {
  const path = modelPath(settings, boxPossible);
  // A choice is counted on the call's path while one processes the microphone, else on the path the choice would take.
  const pathFor = (next: MicSettings) => (settings.connected && path !== 'none' ? path : modelPath({ ...settings, ...next, connected: false }, boxPossible));
  const chosenMs = (next: MicSettings) => stagesMs(micStages(pathFor(next), next));
  const costOf = (denoiser: Denoiser) => chosenMs({ ...settings, denoiser }) - chosenMs({ ...settings, denoiser: 'browser' });
  return {
    path,
    stages: micStages(path, settings),
    rnnoiseMs: costOf('rnnoise'),
    deepFilterMs: costOf('deepfilter'),
    gateMs: chosenMs({ ...settings, gateOn: true }) - chosenMs({ ...settings, gateOn: false }),
    normalMs: stagesMs(micStages('graph', settings)),
    shortMs: stagesMs(micStages('box', settings)),
  };
}
