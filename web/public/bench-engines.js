// The two noise suppressors the application ships, built for a bench from the very files the
// application loads, and the control without any.
import { line, rule } from './bench-text.js';

/** The attenuation limit the application gives DeepFilterNet (the library's default is 50). */
export const DF_SUPPRESSION_DB = 100;

export const ENGINES = [
  { key: 'dry', title: 'Без обработки (контроль)' },
  { key: 'rnnoise', title: 'RNNoise' },
  { key: 'deepfilter', title: 'DeepFilterNet 3' },
];

// A minimal module with one 128-bit vector instruction: it validates only where SIMD does.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
export const simdSupported = () => WebAssembly.validate(SIMD_PROBE);

const mono = { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 1, channelCountMode: 'explicit', outputChannelCount: [1] };

async function fetched(path) {
  const answer = await fetch(path);
  if (!answer.ok) throw new Error(`${path}: ${answer.status}`);
  return answer.arrayBuffer();
}

/**
 * The engine's node in `context`, or null for the control. `log` hears what the page prints about
 * the build: the SIMD line, and a DeepFilterNet that did not come up ("QUOVAL_INIT_FAILED").
 */
export async function buildEngine(context, key, log, indent = '') {
  if (key === 'dry') return null;
  if (key === 'rnnoise') {
    const simd = simdSupported();
    if (indent) log(`  (RNNoise: SIMD ${simd ? 'есть' : 'нет'})`);
    await context.audioWorklet.addModule('/df/rnnoise-worklet.js');
    const wasmBinary = await fetched(simd ? '/df/rnnoise_simd.wasm' : '/df/rnnoise.wasm');
    return new AudioWorkletNode(context, '@sapphi-red/web-noise-suppressor/rnnoise', { ...mono, processorOptions: { maxChannels: 1, wasmBinary } });
  }
  await context.audioWorklet.addModule('/df/worklet.js');
  const [wasm, model] = await Promise.all([fetched('/df/df_bg.wasm'), fetched('/df/model.dfmodel')]);
  const node = new AudioWorkletNode(context, 'deepfilter-audio-processor', {
    ...mono,
    processorOptions: { wasmModule: await WebAssembly.compile(wasm), modelBytes: new Uint8Array(model), suppressionLevel: DF_SUPPRESSION_DB },
  });
  // A processor that did not come up passes audio through: measured, it would read as a denoiser
  // that removes nothing.
  node.initFailed = false;
  node.port.onmessage = (event) => {
    if (event.data?.type !== 'QUOVAL_INIT_FAILED') return;
    node.initFailed = true;
    log(`${indent}DeepFilterNet НЕ ПОДНЯЛСЯ: ${event.data.error}`, 'bad');
  };
  return node;
}

/** The 99th percentile of the gaps: the first 0.5 ms bucket at which the count reaches 99 %. */
export function p99(buckets, callbacks) {
  let count = 0;
  for (let i = 0; i < buckets.length; i++) {
    count += buckets[i];
    if (count >= 0.99 * callbacks) return i * 0.5;
  }
  return (buckets.length - 1) * 0.5;
}

export const timingLines = (title, timing, seconds) => [
  line(''),
  line(rule(title, 44)),
  line(`  ВЫЗОВОВ: ${timing.callbacks} за ${seconds} с`),
  line(`  ХУДШАЯ ПАУЗА: ${timing.maxMs.toFixed(1)} мс`),
  line(`  p99 ПАУЗЫ: ${p99(timing.buckets, timing.callbacks).toFixed(1)} мс`),
  line(`  ОПОЗДАНИЙ >10мс: ${timing.over10}   >30мс: ${timing.over30}`),
];
