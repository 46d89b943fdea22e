// What the share is published with, and the start-bitrate claim its ladder makes.
import { лестницаПоИсточнику, type ScreenPreset } from './presets';

export type SendMode = 'текст' | 'движение';

export interface ShareLayer {
  width: number;
  height: number;
  encoding: { maxBitrate: number; maxFramerate: number };
}

export interface SharePublishOptions {
  screenShareEncoding: { maxBitrate: number; maxFramerate: number };
  degradationPreference: RTCDegradationPreference;
  videoCodec: string;
  audioPreset: { maxBitrate: number };
  dtx: false;
  red: false;
  forceStereo: true;
  simulcast: boolean;
  screenShareSimulcastLayers?: ShareLayer[];
}

export function опцииПоказа(preset: ScreenPreset, codec: string, mode: SendMode, settings?: { width?: number; height?: number }): SharePublishOptions {
  const fitted = settings ? лестницаПоИсточнику(preset, { ширина: settings.width ?? 0, высота: settings.height ?? 0 }) : preset;
  const options: SharePublishOptions = {
    screenShareEncoding: { maxBitrate: fitted.maxBitrate, maxFramerate: fitted.fps },
    degradationPreference: mode === 'текст' ? 'maintain-resolution' : fitted.degrade,
    videoCodec: codec,
    audioPreset: { maxBitrate: fitted.audioBitrate },
    dtx: false,
    red: false,
    forceStereo: true,
    simulcast: Boolean(fitted.ladder?.length),
  };
  if (fitted.ladder?.length) {
    options.screenShareSimulcastLayers = fitted.ladder.map((step) => ({ width: step.width, height: step.height, encoding: { maxBitrate: step.bitrate, maxFramerate: fitted.fps } }));
  }
  return options;
}

export const подсказкаПоказа = (preset: ScreenPreset, mode: SendMode): 'motion' | 'detail' => (mode === 'текст' ? 'detail' : preset.hint);

const DEFAULT_UPLINK = 2_500_000;

/** The share's start-bitrate claim in kbit/s, or null when the preset has no maximum. */
export function shareClaim(preset: ScreenPreset, uplink: number | null): number | null {
  const top = preset.maxBitrate;
  if (!(top > 0)) return null;
  const steps = preset.ladder ?? [];
  const sum = steps.reduce((total, step) => total + step.bitrate, 0);
  const first = steps[0]?.bitrate ?? top / 2;
  return Math.round(Math.min(sum + top / 2, Math.max(first, uplink ?? DEFAULT_UPLINK)) / 1000);
}
