// The share quality picker's reading of a stored quality, its costs and its warning about a screen
// smaller than the chosen resolution.
export type Resolution = '720p' | '1080p' | '1440p';
export type FrameRate = 30 | 60;
export interface QualityChoice {
  resolution: Resolution;
  fps: FrameRate;
  text: boolean;
}

const FORM = /^(720p|1080p|1440p)(30|60)$/;
const DEFAULT: QualityChoice = { resolution: '1080p', fps: 30, text: false };

/** Anything but a known value, stored or not, reads as 1080p at 30. */
export function parseQuality(value: unknown): QualityChoice {
  if (value === 'text') return { ...DEFAULT, text: true };
  const match = typeof value === 'string' ? FORM.exec(value) : null;
  return match ? { resolution: match[1] as Resolution, fps: Number(match[2]) as FrameRate, text: false } : DEFAULT;
}

export const qualityId = (choice: QualityChoice): string => (choice.text ? 'text' : `${choice.resolution}${choice.fps}`);

const MBITS: Record<string, number> = { '720p30': 2.5, '720p60': 4, '1080p30': 6, '1080p60': 8, '1440p30': 9, '1440p60': 12, text: 4 };
export const costText = (id: string): string => `до ${String(MBITS[id] ?? MBITS['1080p30']).replace('.', ',')} Мбит/с`;

const HEIGHTS: Record<Resolution, number> = { '720p': 720, '1080p': 1080, '1440p': 1440 };

/** The note shown when the chosen height is more than 8 px above the screen's physical height. */
export function smallScreenNote(choice: QualityChoice, screenHeight: number, pixelRatio: number): string | null {
  if (choice.text) return null;
  const physical = Math.round(screenHeight * (pixelRatio > 0 ? pixelRatio : 1));
  if (HEIGHTS[choice.resolution] - physical <= 8) return null;
  return `Ваш экран — ${physical}p: покажем в родных ${physical}p, а полоса ${choice.resolution} уйдёт в чёткость.`;
}
