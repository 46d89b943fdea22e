// What the browser's own Opus encoder loses at each bitrate on the synthetic voice, above all in
// the 4–8 kHz band where a low rate starves the fricatives first; 8 kbit/s is the control.
import { done, fail, log, logAll } from '/bench-frame.js';
import { bandEnergy, bestNear, envelope, findWords, gapsBetween, rms } from '/audio-metrics.js';
import { sleep } from '/bench-text.js';
import { DURATION_S, SR, buildSignal } from '/speech-signal.js';
import { opusReport } from '/opus-report.js';

const RATES = [8000, 24000, 40000, 64000, 96000];
const CONSONANT_MS = 140;
const PER_MS = 48;

/** Encodes the signal through a media recorder at `bps` and decodes it back. */
async function roundTrip(signal, bps) {
  const context = new AudioContext({ sampleRate: SR });
  try {
    await context.resume();
    const buffer = context.createBuffer(1, signal.length, SR);
    buffer.copyToChannel(signal, 0);
    const source = new AudioBufferSourceNode(context, { buffer });
    const destination = context.createMediaStreamDestination();
    destination.channelCount = 1;
    source.connect(destination);
    const chunks = [];
    const recorder = new MediaRecorder(destination.stream, { mimeType: 'audio/webm;codecs=opus', audioBitsPerSecond: bps });
    recorder.ondataavailable = (event) => event.data.size > 0 && chunks.push(event.data);
    const stopped = new Promise((resolve) => (recorder.onstop = resolve));
    recorder.start();
    source.start();
    await sleep(DURATION_S * 1000 + 400);
    recorder.stop();
    await stopped;
    const blob = new Blob(chunks, { type: 'audio/webm' });
    const decoder = new AudioContext({ sampleRate: SR });
    try {
      const decoded = await decoder.decodeAudioData(await blob.arrayBuffer());
      return { out: decoded.getChannelData(0), realKbps: (blob.size * 8) / DURATION_S / 1000 };
    } finally {
      await decoder.close();
    }
  } finally {
    await context.close();
  }
}

function energies(x, words, gaps, shift) {
  const at = (ms) => (ms + shift) * PER_MS;
  const sum = (ranges, value) => ranges.reduce((total, range) => total + value(range) ** 2, 0);
  return {
    cons: sum(words, ({ from }) => bandEnergy(x, at(from), at(from + CONSONANT_MS), 4000, 8000)),
    vow: sum(words, ({ from, to }) => bandEnergy(x, at(from + CONSONANT_MS), at(to), 300, 3000)),
    all: sum(words, ({ from, to }) => rms(x, at(from), at(to))),
    floor: sum(gaps, ({ from, to }) => rms(x, at(from), at(to))),
  };
}

const change = (got, ref) => 10 * Math.log10(Math.max(got, 1e-18) / Math.max(ref, 1e-18));

try {
  const reference = buildSignal({ floorDb: -60 });
  const { words } = findWords(envelope(reference));
  const gaps = gapsBetween(words);
  if (words.length < 5) throw new Error('опорный сигнал не разобрался на слова');
  log(`Опорная речь: ${words.length} слов. Кодирую на ${RATES.length} битрейтах, по ${DURATION_S} с каждый…`);
  const ref = energies(reference, words, gaps, 0);
  const rows = [];
  for (const bps of RATES) {
    const { out, realKbps } = await roundTrip(reference, bps);
    if (!(rms(out, 0, out.length) > 1e-6)) {
      log(`${bps / 1000} кбит/с: выход ПУСТОЙ`, 'bad');
      continue;
    }
    const { lag, score } = bestNear(envelope(reference), envelope(out), 0, 400);
    if (score < 0.5) {
      log(`${bps / 1000} кбит/с: НЕ СОВМЕСТИЛ (${score.toFixed(2)})`, 'bad');
      continue;
    }
    const got = energies(out, words, gaps, lag);
    rows.push({ bps, realKbps, consDb: change(got.cons, ref.cons), vowDb: change(got.vow, ref.vow), allDb: change(got.all, ref.all), floorDb: change(got.floor, ref.floor), like: score });
    log(`  ${bps / 1000} кбит/с готов (реально ${realKbps.toFixed(1)} кбит/с)`);
  }
  logAll(opusReport(rows));
  log('');
  done();
} catch (error) {
  fail(error, { stack: true });
  done();
}
