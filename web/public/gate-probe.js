// Does the beginning of a word survive the gate? One word at 1 s, rendered offline.
import { fail, log } from '/bench-frame.js';
import { fixed } from '/audio-metrics.js';
import { lcg } from '/speech-signal.js';
import { LOOKAHEAD_SAMPLES, level, levelDb, renderThroughGate } from '/gate-render.js';

const SR = 48000;
const ONSET = 48000;
const FRICATIVE = 1440;
const VOWEL = 19200;

function probeSignal() {
  const x = new Float32Array(2 * SR);
  const next = lcg(7);
  const u = () => next() / 4294967295;
  for (let i = 0; i < FRICATIVE; i++) x[ONSET + i] = (2 * u() - 1) * 0.06 * Math.min(1, i / (0.004 * SR));
  for (let i = 0; i < VOWEL; i++) {
    const t = i / SR;
    x[ONSET + FRICATIVE + i] = (0.5 * Math.sin(2 * Math.PI * 180 * t) + 0.2 * Math.sin(2 * Math.PI * 700 * t)) * Math.min(1, 60 * t);
  }
  for (let i = 0; i < x.length; i++) x[i] += (2 * u() - 1) * 0.0015;
  return x;
}

try {
  const input = probeSignal();
  const output = await renderThroughGate(input);
  const consonantBefore = levelDb(level(input, ONSET, ONSET + FRICATIVE));
  const consonantAfter = levelDb(level(output, ONSET + LOOKAHEAD_SAMPLES, ONSET + FRICATIVE + LOOKAHEAD_SAMPLES));
  const roomBefore = levelDb(level(input, 0, 43200));
  const roomAfter = levelDb(level(output, 0, 43200));
  log(`Согласная до гейта:   ${fixed(consonantBefore)} дБ`);
  log(`Согласная после:      ${fixed(consonantAfter)} дБ`);
  log(`Пауза до гейта:       ${fixed(roomBefore)} дБ`);
  log(`Пауза после:          ${fixed(roomAfter)} дБ`);
  log('');
  const lost = consonantBefore - consonantAfter;
  log(`НАЧАЛО СЛОВА ПОТЕРЯЛО ${fixed(lost)} дБ`, lost < 3 ? 'ok' : lost < 8 ? 'warn' : 'bad');
  if (lost < 3) log('Согласная дожила до выхода — просмотр вперёд работает.', 'ok');
  else log('Начало слова срезается: гейт открывается позже, чем приходит звук.', 'bad');
  const cut = roomBefore - roomAfter;
  log(`ПАУЗА ЗАГЛУШЕНА НА ${fixed(cut)} дБ`, cut > 20 ? 'ok' : cut > 8 ? 'warn' : 'bad');
} catch (error) {
  fail(error, { stack: true });
}
