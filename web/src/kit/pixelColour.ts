// The colour of one sampled pixel, or null when it is fully transparent.
import { rgbToHex } from './colour';

export const pixelColour = (data: ArrayLike<number>): string | null => (data[3] === 0 ? null : rgbToHex(data[0], data[1], data[2]));
