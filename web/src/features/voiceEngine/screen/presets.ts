// The seven ways a screen is sent: size, frame rate, bitrates, content hint, degradation and the
// lower simulcast step; and the fitting of that step to the size the source really has.
export type ScreenPresetName = '720p30' | '720p60' | '1080p30' | '1080p60' | '1440p30' | '1440p60' | 'text';

export interface LadderStep {
  width: number;
  height: number;
  bitrate: number;
}

export interface ScreenPreset {
  width: number;
  height: number;
  fps: number;
  maxBitrate: number;
  audioBitrate: number;
  hint: 'motion' | 'detail';
  degrade: RTCDegradationPreference;
  codec?: 'vp8';
  ladder?: readonly LadderStep[];
}

// Maximum bitrates in Mbit/s, kept beside the names.
const MBITS: Record<ScreenPresetName, number> = { '720p30': 2.5, '720p60': 4, '1080p30': 6, '1080p60': 8, '1440p30': 9, '1440p60': 12, text: 4 };

const motion = (name: ScreenPresetName, width: number, height: number, fps: number, audioBitrate: number, step: LadderStep): ScreenPreset => ({
  width,
  height,
  fps,
  maxBitrate: MBITS[name] * 1_000_000,
  audioBitrate,
  hint: 'motion',
  degrade: 'maintain-framerate',
  ladder: [step],
});

export const SCREEN_PRESETS: Readonly<Record<ScreenPresetName, ScreenPreset>> = {
  '720p30': motion('720p30', 1280, 720, 30, 128000, { width: 640, height: 360, bitrate: 400000 }),
  '720p60': motion('720p60', 1280, 720, 60, 128000, { width: 640, height: 360, bitrate: 500000 }),
  '1080p30': motion('1080p30', 1920, 1080, 30, 160000, { width: 1280, height: 720, bitrate: 900000 }),
  '1080p60': motion('1080p60', 1920, 1080, 60, 160000, { width: 1280, height: 720, bitrate: 1100000 }),
  '1440p30': motion('1440p30', 2560, 1440, 30, 160000, { width: 1280, height: 720, bitrate: 1600000 }),
  '1440p60': motion('1440p60', 2560, 1440, 60, 160000, { width: 1280, height: 720, bitrate: 1800000 }),
  text: {
    width: 1920,
    height: 1080,
    fps: 15,
    maxBitrate: MBITS.text * 1_000_000,
    audioBitrate: 128000,
    hint: 'detail',
    degrade: 'maintain-resolution',
    codec: 'vp8',
    ladder: [{ width: 1280, height: 720, bitrate: 1200000 }],
  },
};

/** An unknown name means "1080p30". */
export function presetNamed(name: string): { name: ScreenPresetName; preset: ScreenPreset } {
  const known = Object.hasOwn(SCREEN_PRESETS, name) ? (name as ScreenPresetName) : '1080p30';
  return { name: known, preset: SCREEN_PRESETS[known] };
}

const FIT = 0.9;

/** Keeps the steps that fit within 90 % of the source and scales the others down to it. */
export function лестницаПоИсточнику(preset: ScreenPreset, source: { ширина: number; высота: number }): ScreenPreset {
  const { ширина, высота } = source;
  if (!preset.ladder || !(ширина > 0) || !(высота > 0)) return preset;
  let changed = false;
  const ladder: LadderStep[] = [];
  for (const step of preset.ladder) {
    if (step.width <= ширина * FIT && step.height <= высота * FIT) {
      ladder.push(step);
      continue;
    }
    changed = true;
    const r = Math.max(1 / FIT, Math.min(preset.width, preset.height) / Math.min(step.width, step.height));
    const width = Math.floor(ширина / r / 2) * 2;
    const height = Math.floor(высота / r / 2) * 2;
    if (width >= 2 && height >= 2) ladder.push({ width, height, bitrate: step.bitrate });
  }
  if (!changed) return preset;
  if (ladder.length === 0) {
    const bare = { ...preset };
    delete bare.ladder;
    return bare;
  }
  return { ...preset, ladder };
}

/** True when every entry is a non-empty comma-separated list naming the codec (an empty list gives true). */
export function всеУмеют(list: readonly (string | undefined)[], codec: string): boolean {
  return list.every((entry) => typeof entry === 'string' && entry !== '' && entry.split(',').map((name) => name.trim().toLowerCase()).includes(codec.toLowerCase()));
}
