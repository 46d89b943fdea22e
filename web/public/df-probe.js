// A known signal through the real DeepFilterNet model offline: does it work, how many
// milliseconds it adds, and whether it computes faster than real time.
import { clear, log } from '/bench-frame.js';
import { DF_SUPPRESSION_DB } from '/bench-engines.js';
import { SR, lcg } from '/speech-signal.js';

const LENGTH = 4 * SR;
const VOICE_AT = SR;
const VOICE_S = 1.5;
const MAX_LAG = 7200;

function probeSignal() {
  const voice = new Float32Array(LENGTH);
  for (let i = 0; i < VOICE_S * SR; i++) {
    const t = i / SR;
    const env = Math.min(1, 20 * t) * Math.max(0, 1 - 20 * (t - (VOICE_S - 0.05)));
    const syllables = 0.5 + 0.5 * Math.sin(2 * Math.PI * 3.5 * t);
    voice[VOICE_AT + i] = (0.5 * Math.sin(2 * Math.PI * 160 * t) + 0.25 * Math.sin(2 * Math.PI * 480 * t) + 0.12 * Math.sin(2 * Math.PI * 1400 * t)) * env * syllables * 0.35;
  }
  const next = lcg(12345);
  const input = Float32Array.from(voice, (v) => v + ((next() / 4294967295) * 2 - 1) * 0.05);
  return { voice, input };
}

const levelDb = (x, from, to) => {
  let sum = 0;
  for (let i = from; i < to; i++) sum += x[i] * x[i];
  return 20 * Math.log10(Math.sqrt(sum / (to - from)));
};

/** The lag whose plain dot product of the clean voice and the output is largest. */
function delayOf(voice, out) {
  let best = { lag: 0, dot: -Infinity };
  for (let lag = 0; lag <= MAX_LAG; lag++) {
    let dot = 0;
    for (let i = 0; i < LENGTH - MAX_LAG; i += 4) dot += voice[i] * out[i + lag];
    if (dot > best.dot) best = { lag, dot };
  }
  return best.lag;
}

async function run() {
  clear();
  log('Модуль воркле́та и модель…');
  const { voice, input } = probeSignal();
  const context = new OfflineAudioContext(1, LENGTH, SR);
  await context.audioWorklet.addModule('/df/worklet.js');
  const [wasm, model] = await Promise.all(['/df/df_bg.wasm', '/df/model.dfmodel'].map(async (path) => (await fetch(path)).arrayBuffer()));
  const buffer = context.createBuffer(1, LENGTH, SR);
  buffer.copyToChannel(input, 0);
  const source = new AudioBufferSourceNode(context, { buffer });
  const node = new AudioWorkletNode(context, 'deepfilter-audio-processor', {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    channelCount: 1,
    channelCountMode: 'explicit',
    outputChannelCount: [1],
    processorOptions: { wasmModule: await WebAssembly.compile(wasm), modelBytes: new Uint8Array(model), suppressionLevel: DF_SUPPRESSION_DB },
  });
  node.port.onmessage = ({ data }) => {
    if (data?.type === 'QUOVAL_INIT_FAILED') log(`МОДЕЛЬ НЕ ПОДНЯЛАСЬ: ${data.error}`, 'bad');
    if (data?.type === 'QUOVAL_READY') log(`Модель поднялась, кадр ${data.frameLength}`, 'ok');
  };
  source.connect(node).connect(context.destination);
  source.start();
  const started = performance.now();
  const out = (await context.startRendering()).getChannelData(0);
  const renderMs = performance.now() - started;
  const rms = Math.sqrt(out.reduce((sum, v) => sum + v * v, 0) / out.length);
  if (!(rms > 1e-5)) {
    log('Выход ПУСТОЙ — модель не отработала. Дальше мерить нечего.', 'bad');
    return;
  }
  log(`Выход не пустой: rms ${rms.toFixed(4)}`, 'ok');
  const figures = [levelDb(input, 0, 43200), levelDb(out, 0, 43200), levelDb(input, 57600, 110400), levelDb(out, 57600, 110400)];
  const [noiseIn, noiseOut, voiceIn, voiceOut] = figures;
  log('');
  log(`Фон  до: ${noiseIn.toFixed(1)} дБ → после: ${noiseOut.toFixed(1)} дБ`);
  log(`Голос до: ${voiceIn.toFixed(1)} дБ → после: ${voiceOut.toFixed(1)} дБ`);
  log('');
  const removed = noiseIn - noiseOut;
  const lost = voiceIn - voiceOut;
  log(`ФОН УБРАН НА ${removed.toFixed(1)} дБ, голос потерял ${lost.toFixed(1)} дБ.`, removed > 10 && lost < 6 ? 'ok' : removed > 4 ? 'warn' : 'bad');
  const lag = delayOf(voice, out);
  log(`ЗАДЕРЖКА МОДЕЛИ: ${((lag / SR) * 1000).toFixed(1)} мс (${lag} отсчётов)`);
  const factor = renderMs / 4000;
  const kind = factor < 0.3 ? 'ok' : factor < 0.8 ? 'warn' : 'bad';
  log(`СКОРОСТЬ: ${renderMs.toFixed(0)} мс на 4 с звука → ${factor.toFixed(3)}× реального времени.`, kind);
  log(factor < 0.3 ? 'Запас большой — потянет и слабое железо.' : factor < 0.8 ? 'Потянет, но на загруженной машине будет впритык.' : 'НЕ ТЯНЕТ реальное время на этой машине.', kind);
}

const button = document.getElementById('run');
button.addEventListener('click', async () => {
  button.disabled = true;
  try {
    await run();
  } catch (error) {
    log(`ОШИБКА: ${error instanceof Error ? error.message : String(error)}`, 'bad');
    if (error instanceof Error && error.stack) log(error.stack.split('\n').slice(0, 4).join('\n'), 'bad');
  } finally {
    button.disabled = false;
  }
});
