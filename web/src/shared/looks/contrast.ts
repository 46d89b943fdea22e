// The contrast rule for one name colour: mix it toward black or white, as little as needed, until it
// reads at 4.5 against the page or the card colour.
import { разобратьЦвет, яркостьЦвета } from '../colours';

export const LIGHT_LUMINANCE = 0.179;
const DARK_PAGE: readonly number[] = [56, 58, 64];
const ROUNDS = 10;

const hex = (rgb: readonly number[]): string => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
const ratio = (a: number, b: number): number => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);

/** `colour` ("#rrggbb") adjusted to read on a light or dark page, or on a background of luminance `background`. */
export function readableColour(colour: string, lightPage: boolean, background?: number): string {
  const rgb = разобратьЦвет(colour);
  if (!rgb) return colour;
  const target = background ?? (lightPage ? 1 : яркостьЦвета(DARK_PAGE));
  const darken = lightPage || (background !== undefined && background > LIGHT_LUMINANCE);
  const end = darken ? 0 : 255;
  const acceptable = (candidate: readonly number[]): boolean => {
    const own = яркостьЦвета(candidate);
    if (ratio(own, target) < 4.5) return false;
    if (background === undefined) return true;
    return darken ? own <= background : own >= background;
  };
  if (acceptable(rgb)) return hex(rgb);
  const mix = (t: number) => rgb.map((c) => Math.round(c + (end - c) * t));
  let [low, high] = [0, 1];
  let best = mix(1);
  for (let round = 0; round < ROUNDS; round += 1) {
    const middle = (low + high) / 2;
    const candidate = mix(middle);
    if (acceptable(candidate)) [best, high] = [candidate, middle];
    else low = middle;
  }
  return hex(best);
}
