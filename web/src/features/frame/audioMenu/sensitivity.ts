// The input sensitivity meter's arithmetic: the gate's level in decibels with a falling peak, its
// place on the scale, and the threshold the voice goes on air at.
export const SCALE_LOW_DB = -70;
export const SCALE_HIGH_DB = -10;
const PEAK_FALL_DB = 1.5;
const AUTO_MIN_DB = -60;
const AUTO_MAX_DB = -42;
const AUTO_ABOVE_FLOOR_DB = 9;
const AUTO_UNMEASURED_DB = -45;

/** A linear level (0..1) in decibels; silence is the bottom of the scale. */
export const levelDb = (level: number): number => (level > 0 ? Math.max(SCALE_LOW_DB, 20 * Math.log10(level)) : SCALE_LOW_DB);

/** The held peak falls by 1.5 dB a frame unless the level is above it. */
export const heldPeak = (peak: number, db: number): number => Math.max(db, peak - PEAK_FALL_DB);

/** Where a level sits on the −70..−10 dB scale, 0..1. */
export const scalePlace = (db: number): number => Math.min(1, Math.max(0, (db - SCALE_LOW_DB) / (SCALE_HIGH_DB - SCALE_LOW_DB)));

/** The level the voice passes at: the manual threshold, the automatic one from the noise floor, or none with the gate off. */
export function airThreshold({ gateOn, gateAuto, gateThreshold, micFloorDb }: { gateOn: boolean; gateAuto: boolean; gateThreshold: number; micFloorDb: number | null }): number | null {
  if (!gateOn) return null;
  if (!gateAuto) return gateThreshold;
  return micFloorDb === null ? AUTO_UNMEASURED_DB : Math.min(AUTO_MAX_DB, Math.max(AUTO_MIN_DB, micFloorDb + AUTO_ABOVE_FLOOR_DB));
}
