// The echo probe's report of one condition against the baseline: positions in ms, a sample
// index is ms·48.
import { alignment, bandEnergy, db, envelope, fixed, rms } from './audio-metrics.js';
import { line } from './bench-text.js';

const LOOP_MS = 6000;
const EARLY_MS = 3000;
const CONSONANT_MS = 140;
const PER_MS = 48;

/**
 * Where a baseline range lies in a condition recorded `lag` ms later, moved by whole loops so that
 * it never slides off the recording (that would read as digital silence); null when nothing fits.
 */
export function counterpart({ from, to }, lag, lengthSamples) {
  for (const k of [0, -1, 1, -2, 2]) {
    const f = from + lag + LOOP_MS * k;
    const t = to + lag + LOOP_MS * k;
    if (f >= 0 && t * PER_MS <= lengthSamples) return { from: f, to: t };
  }
  return null;
}

const span = ({ from, to }) => [from * PER_MS, to * PER_MS];
const ratio = (got, ref) => db(Math.sqrt(got)) - db(Math.sqrt(ref));

export function conditionReport(name, tag, baseline, condition, words, gaps) {
  const { lag, score } = alignment(envelope(baseline), envelope(condition), LOOP_MS);
  if (score < 0.5) return [line(`${name}: НЕ СОВМЕСТИЛ записи (корреляция ${fixed(score)}) — числа ниже неверны`, 'bad')];
  const pairs = words.map((word) => [word, counterpart(word, lag, condition.length)]).filter(([, mapped]) => mapped);
  if (pairs.length < 3) return [line(`${name}: после совмещения осталось ${pairs.length} слов — мало для вывода`, 'bad')];

  const sum = { a: 0, b: 0, earlyA: 0, earlyB: 0, lateA: 0, lateB: 0, consA: 0, consB: 0, vowA: 0, vowB: 0, floorA: 0, floorB: 0 };
  let worst = Infinity;
  for (const [word, mapped] of pairs) {
    const a = rms(baseline, ...span(word));
    const b = rms(condition, ...span(mapped));
    worst = Math.min(worst, db(b) - db(a));
    sum.a += a * a;
    sum.b += b * b;
    const half = mapped.from < EARLY_MS ? 'early' : 'late';
    sum[`${half}A`] += a * a;
    sum[`${half}B`] += b * b;
    const band = (x, at, lo, hi, from, to) => bandEnergy(x, (at.from + from) * PER_MS, to === undefined ? at.to * PER_MS : (at.from + to) * PER_MS, lo, hi) ** 2;
    sum.consA += band(baseline, word, 4000, 8000, 0, CONSONANT_MS);
    sum.consB += band(condition, mapped, 4000, 8000, 0, CONSONANT_MS);
    sum.vowA += band(baseline, word, 300, 3000, CONSONANT_MS);
    sum.vowB += band(condition, mapped, 300, 3000, CONSONANT_MS);
  }
  for (const gap of gaps) {
    const mapped = counterpart(gap, lag, condition.length);
    if (!mapped) continue;
    sum.floorA += rms(baseline, ...span(gap)) ** 2;
    sum.floorB += rms(condition, ...span(mapped)) ** 2;
  }
  const half = (a, b) => (a === 0 || b === 0 ? 'нет слов' : `${fixed(ratio(b, a))} дБ`);
  return [
    line(''),
    line(`── ${name} ${'─'.repeat(Math.max(0, 46 - name.length))}`),
    line(`  ${tag} ОБЩИЙ УРОВЕНЬ: ${fixed(ratio(sum.b, sum.a))} дБ`),
    line(`  ${tag} СОГЛАСНЫЕ 4-8кГц: ${fixed(ratio(sum.consB, sum.consA))} дБ`),
    line(`  ${tag} ГЛАСНЫЕ 0.3-3кГц: ${fixed(ratio(sum.vowB, sum.vowA))} дБ`),
    line(`  ${tag} ХУДШЕЕ СЛОВО: ${fixed(worst)} дБ`),
    line(`  ${tag} ФОН В ПАУЗАХ: ${fixed(ratio(sum.floorB, sum.floorA))} дБ`),
    line(`  ${tag} ПЕРВЫЕ 3 С: ${half(sum.earlyA, sum.earlyB)}`),
    line(`  ${tag} ПОСЛЕ НИХ: ${half(sum.lateA, sum.lateB)}`),
  ];
}
