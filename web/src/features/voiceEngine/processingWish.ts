// What the stored settings ask of the microphone's processing right now.
import { эхоСтупеньРазрешена } from './echo/echoMode';
import type { YieldMode } from './processing/box/yieldSlot';
import { storedText } from './processing/storedText';
import type { ProcessingWish } from './micProcessing';

export const YIELD_KEY = 'quoval_dt_yield';

export function yieldModeOf(value: string | null): YieldMode {
  if (value === '0') return 'нет';
  if (value === '1') return 'дальний';
  return 'вето';
}

export function readProcessingWish(): ProcessingWish {
  const boost = Number(storedText('quoval_mic_boost'));
  return {
    denoiseOn: storedText('quoval_audio_rnnoise') === '1',
    engine: storedText('quoval_denoise_engine') === 'deepfilter' ? 'deepfilter' : 'rnnoise',
    gateEnabled: storedText('quoval_audio_gate') !== '0',
    boost: Number.isFinite(boost) ? Math.min(2, Math.max(1, boost)) : 1,
    boxAllowed: storedText('quoval_mic_transport') !== 'graph',
    browserNsWanted: storedText('quoval_audio_ns') !== '0',
    echoAllowed: эхоСтупеньРазрешена(),
    yieldMode: yieldModeOf(storedText(YIELD_KEY)),
  };
}
