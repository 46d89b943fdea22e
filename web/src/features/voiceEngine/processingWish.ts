// What the stored settings ask of the microphone's processing right now.
import { эхоСтупеньРазрешена } from './echo/echoMode';
import type { YieldMode } from './processing/box/yieldSlot';
import { settings } from './engineSettings';
import type { ProcessingWish } from './micProcessing';

export function yieldModeOf(value: string | null): YieldMode {
  if (value === '0') return 'нет';
  if (value === '1') return 'дальний';
  return 'вето';
}

export function readProcessingWish(): ProcessingWish {
  const boost = Number(settings.micBoost);
  return {
    denoiseOn: settings.pageDenoiser === '1',
    engine: settings.denoiseEngine === 'deepfilter' ? 'deepfilter' : 'rnnoise',
    gateEnabled: settings.gate !== '0',
    boost: Number.isFinite(boost) ? Math.min(2, Math.max(1, boost)) : 1,
    boxAllowed: settings.micTransport !== 'graph',
    browserNsWanted: settings.browserNoiseSuppression !== '0',
    echoAllowed: эхоСтупеньРазрешена(),
    yieldMode: yieldModeOf(settings.farTalkYield),
  };
}
