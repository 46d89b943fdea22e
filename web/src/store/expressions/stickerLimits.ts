// Bounds of stickers: file sizes, sides, frames, texts and how many a batch or the recent list holds.
const MIB = 1024 * 1024;
const KIB = 1024;

export const STICKER_LIMITS = {
  bytes: 512 * KIB,
  staticInputBytes: 8 * MIB,
  side: 320,
  display: 160,
  frames: 300,
  framesPerSecond: 60,
  durationMs: 5000,
  name: { min: 2, max: 30 },
  description: { min: 2, max: 100 },
  tags: 200,
  batch: 10,
  recent: 16,
} as const;
