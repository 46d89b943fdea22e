// What the stored settings ask of the microphone's processing right now.
import { эхоСтупеньРазрешена } from './echo/echoMode';
import type { YieldMode } from './processing/box/yieldSlot';
import { storedText } from './processing/storedText';
import type { ProcessingWish } from './micProcessing';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const YIELD_KEY = 'quoval_dt_yield';

export function yieldModeOf(value: string | null): YieldMode {
  if (value === '0') return 'нет';
  if (value === '1') return 'дальний';
  return 'вето';
}

export function readProcessingWish(): ProcessingWish {
  const boost = Number(storedText(STORAGE_KEYS.micBoost));
  return {
    denoiseOn: storedText(STORAGE_KEYS.audioRnnoise) === '1',
    engine: storedText(STORAGE_KEYS.denoiseEngine) === 'deepfilter' ? 'deepfilter' : 'rnnoise',
    gateEnabled: storedText(STORAGE_KEYS.audioGate) !== '0',
    boost: Number.isFinite(boost) ? Math.min(2, Math.max(1, boost)) : 1,
    boxAllowed: storedText(STORAGE_KEYS.micTransport) !== 'graph',
    browserNsWanted: storedText(STORAGE_KEYS.audioNs) !== '0',
    echoAllowed: эхоСтупеньРазрешена(),
    yieldMode: yieldModeOf(storedText(YIELD_KEY)),
  };
}
