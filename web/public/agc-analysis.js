// The auto-gain probe's measures: the loop located in a recording, words placed by arithmetic from
// the known signal, the figures of one recording, the ramp from the instant of capture, and the
// control's known answers. Positions in ms; a sample index is ms·48.
import { CONSONANT_S, DURATION_S, FIRST_WORD_S, VOWEL_S, WORDS, WORD_EVERY_S, buildSignal } from './speech-signal.js';
import { bandEnergy, db, envelope, fixed, gapsBetween, rms } from './audio-metrics.js';
import { line, median, rule, spread } from './bench-text.js';

const PERIOD_MS = DURATION_S * 1000;
const CONSONANT_MS = CONSONANT_S * 1000;
const WORD_MS = (CONSONANT_S + VOWEL_S) * 1000;
const PER_MS = 48;
export const ALIGNMENT_FLOOR = 0.4;
export const QUIET_SOURCE_DB = -28;
export const DRIFT_LIMIT_DB = 1.5;

let reference = null;

/**
 * The lag (0 ≤ lag < one period) at which the recording's envelope best matches the reference
 * wrapped around: every candidate gets the same amount of evidence.
 */
export function locate(samples) {
  reference ??= envelope(buildSignal());
  const v = envelope(samples);
  const P = PERIOD_MS;
  let best = { lag: 0, score: -Infinity };
  for (let lag = 0; lag < P; lag++) {
    let vr = 0;
    let vv = 0;
    let rr = 0;
    for (let t = 0; t < v.length; t += 3) {
      const r = reference[(((t - lag) % P) + P) % P];
      vr += v[t] * r;
      vv += v[t] * v[t];
      rr += r * r;
    }
    const score = vr / Math.sqrt(vv * rr + 1e-12);
    if (score > best.score) best = { lag, score };
  }
  return best;
}

/** Every whole word the recording holds, from the periods before and after its start. */
export function geometry(lag, lengthSamples) {
  const onsets = [];
  for (let p = -3; p <= 3; p++) {
    for (let k = 0; k < WORDS; k++) {
      const onset = lag + PERIOD_MS * p + FIRST_WORD_S * 1000 + WORD_EVERY_S * 1000 * k;
      if (onset >= 0 && (onset + WORD_MS) * PER_MS <= lengthSamples) onsets.push(onset);
    }
  }
  const words = onsets.sort((a, b) => a - b).map((onset) => ({ from: onset, to: onset + WORD_MS }));
  return { words, gaps: gapsBetween(words) };
}

const level = (x, { from, to }) => rms(x, from * PER_MS, to * PER_MS);
const pooled = (levels) => db(Math.sqrt(levels.reduce((sum, v) => sum + v * v, 0) / levels.length));

/** The figures of one recording; null when fewer than four words fit. */
export function analyse(samples, lag) {
  const { words, gaps } = geometry(lag, samples.length);
  if (words.length < 4) return null;
  let peak = 0;
  for (const s of samples) peak = Math.max(peak, Math.abs(s));
  const wordLevels = words.map((word) => level(samples, word));
  const gapLevels = gaps.map((gap) => level(samples, gap));
  const balances = [];
  for (const { from, to } of words) {
    const consonant = bandEnergy(samples, from * PER_MS, (from + CONSONANT_MS) * PER_MS, 4000, 8000);
    const vowel = bandEnergy(samples, (from + CONSONANT_MS) * PER_MS, to * PER_MS, 300, 3000);
    if (consonant > 0 && vowel > 0) balances.push(db(consonant) - db(vowel));
  }
  const half = samples.length / PER_MS / 2;
  const first = words.map((w, i) => (w.to <= half ? wordLevels[i] : null)).filter((v) => v !== null);
  const second = words.map((w, i) => (w.from >= half ? wordLevels[i] : null)).filter((v) => v !== null);
  const speech = pooled(wordLevels);
  const floor = gapLevels.length ? pooled(gapLevels) : NaN;
  return {
    words: words.length,
    gaps: gaps.length,
    peak: db(peak),
    speech,
    floor,
    snr: speech - floor,
    balance: median(balances),
    balanceSpread: spread(balances),
    wordSpread: spread(wordLevels.map(db)),
    gapSpread: spread(gapLevels.map(db)),
    drift: first.length && second.length ? pooled(second) - pooled(first) : NaN,
  };
}

export const conditionLines = (title, a) => [
  line(''),
  line(rule(title)),
  line(`  СЛОВ/ПАУЗ: ${a.words}/${a.gaps}`),
  line(`  РЕЧЬ: ${fixed(a.speech)} дБFS`),
  line(`  ФОН В ПАУЗАХ: ${fixed(a.floor)} дБFS`),
  line(`  СИГНАЛ/ШУМ: ${fixed(a.snr)} дБ`),
  line(`  ПИК: ${fixed(a.peak)} дБFS  (запас до перегрузки ${fixed(-a.peak)} дБ)`),
  line(`  СОГЛАСНЫЕ ОТНОСИТЕЛЬНО ГЛАСНЫХ (медиана по словам): ${fixed(a.balance)} дБ`),
  line(`  ЕГО РАЗБРОС ПО СЛОВАМ: ${fixed(a.balanceSpread)} дБ`),
  line(`  РАЗБРОС ПО СЛОВАМ: ${fixed(a.wordSpread)} дБ`),
  line(`  РАЗБРОС ФОНА ПО ПАУЗАМ: ${fixed(a.gapSpread)} дБ`),
  line(`  УХОД УРОВНЯ ЗА ЗАПИСЬ: ${fixed(a.drift)} дБ`),
];

/** What the control recording must show to be a clean capture of the reference. */
export function controlFailures(a) {
  const failures = [];
  if (!(a.snr > 18 && a.snr < 26)) failures.push(`сигнал/шум контроля ${fixed(a.snr)} дБ, ждём ~22`);
  if (!(a.balance > -19 && a.balance < -13)) failures.push(`согласные к гласным в контроле ${fixed(a.balance)} дБ, ждём ~−16.4`);
  if (a.gapSpread > 3) failures.push(`фон контроля гуляет на ${fixed(a.gapSpread)} дБ, ждём ~1`);
  if (a.wordSpread > 2) failures.push(`слова контроля гуляют на ${fixed(a.wordSpread)} дБ, ждём ~0`);
  return failures;
}

/**
 * The words' levels from the instant of capture, and when they settled within 1 dB of the final
 * level (scanned backwards: a level that crosses the final value early and wanders out again has
 * not settled); null with fewer than four words.
 */
export function ramp(samples, lag) {
  let { words } = geometry(lag, samples.length);
  if (words.length > 4) words = words.slice(0, -1);
  if (words.length < 4) return null;
  const series = words.map((word) => {
    let peak = 0;
    for (let i = word.from * PER_MS; i < Math.min(samples.length, word.to * PER_MS); i++) peak = Math.max(peak, Math.abs(samples[i]));
    return { at: word.from / 1000, level: db(level(samples, word)), peak: db(peak) };
  });
  const tail = series.slice(-Math.max(3, Math.round(series.length / 3))).map((entry) => entry.level).sort((a, b) => a - b);
  const final = tail[tail.length >> 1];
  let settled = series[0].at;
  for (let i = series.length - 1; i >= 0; i--) {
    if (Math.abs(series[i].level - final) > 1) {
      settled = series[Math.min(i + 1, series.length - 1)].at;
      break;
    }
  }
  const levels = series.map((entry) => entry.level);
  return { series, final, settled, first: series[0].level - final, swing: spread(levels), worstPeak: Math.max(...series.map((entry) => entry.peak)) };
}
