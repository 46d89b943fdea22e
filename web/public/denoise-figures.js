// What one noise suppressor did, from its renders of the clean and the noisy voice: its delay,
// the noise it removed and what it took from the voice. Positions in ms; a sample index is ms·48.
import { alignment, bandEnergy, bestNear, db, envelope, fixed, rms } from './audio-metrics.js';
import { line, rule } from './bench-text.js';

const PER_MS = 48;
const CONSONANT_MS = 140;
export const EMPTY_RMS = 1e-6;

const moved = ({ from, to }, shift) => ({ from: from + shift, to: to + shift });
const sumOf = (ranges, value) => ranges.reduce((sum, range) => sum + value(range) ** 2, 0);
const levelOf = (x) => (range) => rms(x, range.from * PER_MS, range.to * PER_MS);
const consonantOf = (x) => ({ from }) => bandEnergy(x, from * PER_MS, (from + CONSONANT_MS) * PER_MS, 4000, 8000);
const vowelOf = (x) => ({ from, to }) => bandEnergy(x, (from + CONSONANT_MS) * PER_MS, to * PER_MS, 300, 3000);
const ratio = (got, ref) => db(Math.sqrt(got)) - db(Math.sqrt(ref));

/** The output's level over the ranges moved by `shift` against the input's over the ranges, in dB. */
export const shiftedChange = (input, output, ranges, shift) => ratio(sumOf(ranges.map((r) => moved(r, shift)), levelOf(output)), sumOf(ranges, levelOf(input)));

export const isEmpty = (x) => rms(x, 0, x.length) <= EMPTY_RMS;

/**
 * The engine's block: `dry` and `wet` are its renders ({out, head}) of `clean` and `noisy`. The
 * wet run is searched only near the dry run's delay: an engine that removed the voice with the
 * noise must read as that finding, not as a bench that failed to align.
 */
export function engineBlock(title, { clean, noisy, words, gaps }, dry, wet) {
  if (isEmpty(wet.out)) return { lines: [line(`${title}: выход ПУСТОЙ — движок не отработал`, 'bad')] };
  const aligned = alignment(envelope(clean), envelope(dry.out), 2500);
  if (aligned.score < 0.5) return { lines: [line(`${title}: НЕ СОВМЕСТИЛ чистый выход со входом (${fixed(aligned.score)})`, 'bad')] };
  const delay = aligned.lag - dry.head;
  const near = bestNear(envelope(clean), envelope(wet.out), Math.round(wet.head + delay));
  const cleanCons = sumOf(words, consonantOf(clean));
  const dryCons = sumOf(words.map((w) => moved(w, aligned.lag)), consonantOf(dry.out));
  const wetCons = sumOf(words.map((w) => moved(w, near.lag)), consonantOf(wet.out));
  const cleanVow = sumOf(words, vowelOf(clean));
  const dryVow = sumOf(words.map((w) => moved(w, aligned.lag)), vowelOf(dry.out));
  const removed = -shiftedChange(noisy, wet.out, gaps, near.lag);
  return {
    delay,
    lines: [
      line(''),
      line(rule(title, 44)),
      line(`  ЗАДЕРЖКА: ${fixed(delay)} мс`),
      line(`  УБРАЛ ШУМА: ${fixed(removed)} дБ`),
      line(`  СЪЕЛ СОГЛАСНЫХ: ${fixed(ratio(cleanCons, dryCons))} дБ`),
      line(`  СОГЛАСНЫЕ В ШУМЕ: ${fixed(ratio(wetCons, cleanCons))} дБ`),
      line(`  СЪЕЛ ГЛАСНЫХ: ${fixed(ratio(cleanVow, dryVow))} дБ`),
      line(`  ГОЛОС В ШУМЕ: ${fixed(shiftedChange(clean, wet.out, words, near.lag))} дБ`),
      line(`  ПОХОЖ НА РЕЧЬ В ШУМЕ: ${near.score.toFixed(2)}`),
    ],
  };
}

/** One floor of the sweep: the input's measured ratio, the voice kept, the noise removed. */
export function sweepLine(floorDb, { clean, words, gaps }, input, render, delay) {
  if (isEmpty(render.out)) return line(`    фон ${floorDb} дБFS: выход ПУСТОЙ`, 'bad');
  const near = bestNear(envelope(clean), envelope(render.out), Math.round(render.head + delay));
  const snr = db(Math.sqrt(sumOf(words, levelOf(clean)) / words.length)) - db(Math.sqrt(sumOf(gaps, levelOf(input)) / gaps.length));
  const kept = shiftedChange(clean, render.out, words, near.lag);
  const removed = -shiftedChange(input, render.out, gaps, near.lag);
  return line(`    сигнал/шум на входе ${fixed(snr)} дБ: голос ${fixed(kept)} дБ, шум −${fixed(removed)} дБ, похож на речь ${near.score.toFixed(2)}`);
}

/** 25 ms from each click onset (the burst and the tail a smearing model hides it in) and the words. */
export function clicksLine({ clean, words }, input, clickOnsetsMs, render, delay) {
  if (isEmpty(render.out)) return line('  ЩЕЛЧОК ПО КЛАВИШЕ: выход пустой', 'bad');
  const { lag } = bestNear(envelope(clean), envelope(render.out), Math.round(render.head + delay));
  const clicks = clickOnsetsMs.map((from) => ({ from, to: from + 25 }));
  return line(`  ЩЕЛЧОК ПО КЛАВИШЕ: ${fixed(shiftedChange(input, render.out, clicks, lag))} дБ (слово при этом ${fixed(shiftedChange(input, render.out, words, lag))} дБ)`);
}
