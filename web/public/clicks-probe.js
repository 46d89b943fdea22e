// How long one keyboard click holds the microphone open, for the current gate tuning and for the
// one that shipped when the complaint was made; and whether a shorter hold costs a word.
import { done, fail, log } from '/bench-frame.js';
import { db, fixed } from '/audio-metrics.js';
import { CLICK_DB, CLICK_MS, mulberry32, renderClick } from '/speech-signal.js';
import { GATE, LOOKAHEAD_SAMPLES, level, renderThroughGate } from '/gate-render.js';

const SR = 48000;
const LENGTH = 5 * SR;
const CLICKS_S = [0.4, 0.8, 4.0, 4.4];
const WORD_S = 1.6;
const TWO_SYLLABLES_S = 2.6;
const EVENTS_S = [...CLICKS_S, WORD_S, TWO_SYLLABLES_S, 5].sort((a, b) => a - b);
// The quiet floor of a closing gate is not silence; the bench counts an opening until exact zero,
// so it renders with the floor at zero, which the gate offers for benches.
const SILENT_CLOSE = { quietGain: 0 };
const EARLIER = { releaseMs: 40, minHoldMs: 180 };

function fricative(x, at, length, rnd) {
  for (let i = 0; i < length; i++) x[at + i] += (2 * rnd() - 1) * 0.06 * Math.min(1, i / (0.004 * SR));
}

function vowel(x, at, length, release = false) {
  for (let i = 0; i < length; i++) {
    const t = i / SR;
    const tail = release ? Math.min(1, (length - i) / 480) : 1;
    x[at + i] += (0.5 * Math.sin(2 * Math.PI * 180 * t) + 0.2 * Math.sin(2 * Math.PI * 700 * t)) * Math.min(1, 60 * t) * tail;
  }
}

function probeSignal() {
  const x = new Float32Array(LENGTH);
  const rnd = mulberry32(0x51c4);
  for (let i = 0; i < LENGTH; i++) x[i] = (2 * rnd() - 1) * 0.001 * 1.7;
  const word = Math.round(WORD_S * SR);
  fricative(x, word, 1440, rnd);
  vowel(x, word + 1440, 19200);
  for (const onset of [TWO_SYLLABLES_S, TWO_SYLLABLES_S + 0.26]) {
    const at = Math.round(onset * SR);
    fricative(x, at, 960, rnd);
    vowel(x, at + 960, 8640, true);
  }
  for (const click of CLICKS_S) renderClick(x, Math.round(click * SR), rnd);
  return x;
}

/** Milliseconds from the window's start to its last non-zero sample, ending after 30 ms of zeros. */
function openMs(out, fromS, untilS, quietMs = 30) {
  const start = Math.round(SR * fromS);
  const end = Math.min(out.length, Math.round(SR * untilS));
  const quiet = (SR * quietMs) / 1000;
  let last = -1;
  let zeros = 0;
  for (let i = start; i < end; i++) {
    if (out[i] !== 0) {
      last = i;
      zeros = 0;
    } else if (last >= 0 && ++zeros >= quiet) {
      break;
    }
  }
  return last < 0 ? 0 : (last - start) / 48;
}

const windowEnd = (click) => Math.min(EVENTS_S.find((event) => event > click + 0.02) ?? 5, click + 1.2);

function roomLeak(input, output) {
  let inSum = 0;
  let outSum = 0;
  let n = 0;
  const clicks = CLICKS_S.map((click) => Math.round(click * SR));
  for (let i = 9600; i <= 71999; i++) {
    if (clicks.some((onset) => i >= onset - 96 && i < onset + 720)) continue;
    inSum += input[i] * input[i];
    outSum += output[i] * output[i];
    n++;
  }
  return db(Math.sqrt(outSum / n)) - db(Math.sqrt(inSum / n));
}

const lossDb = (input, output, from, to) => db(level(input, from, to)) - db(level(output, from + LOOKAHEAD_SAMPLES, to + LOOKAHEAD_SAMPLES));

function bridgeCutMs(output) {
  const from = Math.round(SR * 2.8) + LOOKAHEAD_SAMPLES;
  let zeros = 0;
  for (let i = from; i < from + 2880; i++) if (output[i] === 0) zeros++;
  return zeros / 48;
}

function figures(input, output) {
  const opens = CLICKS_S.map((click) => openMs(output, click, windowEnd(click)));
  return {
    opens,
    worst: Math.max(...opens),
    mean: opens.reduce((sum, ms) => sum + ms, 0) / opens.length,
    leak: roomLeak(input, output),
    start: lossDb(input, output, 76800, 78240),
    end: lossDb(input, output, 95520, 97440),
    bridge: bridgeCutMs(output),
  };
}

try {
  const input = probeSignal();
  const now = figures(input, await renderThroughGate(input, SILENT_CLOSE));
  const then = figures(input, await renderThroughGate(input, { ...SILENT_CLOSE, ...EARLIER }));
  log(`Щелчок ${CLICK_MS} мс на ${CLICK_DB} дБFS, комната ${-60} дБFS, порог гейта ${GATE.openThreshold} дБ, удержание ${GATE.holdMs} мс.`);
  log('');
  CLICKS_S.forEach((click, index) => log(`  щелчок на ${fixed(click)} с держал микрофон открытым ${fixed(now.opens[index])} мс (было ${fixed(then.opens[index])})`));
  log('');
  log('── ИТОГ ───────────────────────────────────────');
  log(`  ХУДШИЙ ЩЕЛЧОК ОТКРЫЛ МИКРОФОН НА: ${fixed(now.worst)} мс (было ${fixed(then.worst)})`);
  log(`  В СРЕДНЕМ: ${fixed(now.mean)} мс (было ${fixed(then.mean)})`);
  log(`  УТЕЧКА КОМНАТЫ В ПАУЗАХ: ${fixed(now.leak)} дБ относительно самой комнаты (было ${fixed(then.leak)})`);
  log(`  НАЧАЛО СЛОВА ПОТЕРЯЛО: ${fixed(now.start)} дБ (было ${fixed(then.start)})`);
  log(`  ХВОСТ СЛОВА ПОТЕРЯЛ: ${fixed(now.end)} дБ (было ${fixed(then.end)})`);
  log(`  РАЗРЫВ ВНУТРИ СЛОВА (перемычка между слогами): ${fixed(now.bridge)} мс из ${60} (было ${fixed(then.bridge)})`);
  log('');
  log(`  сам щелчок длится ${CLICK_MS} мс — всё, что открыто сверх этого, это чистая утечка комнаты`);
  log('');
  done();
} catch (error) {
  fail(error, { stack: true });
  done();
}
