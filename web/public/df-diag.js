// DeepFilterNet's initialisation on the page's main thread instead of the audio thread, to tell a
// failure of the worklet environment from one of the module and model it loads. The worklet's
// module is imported, not its text evaluated: the page runs under the application's own policy.
import { fail, log } from '/bench-frame.js';

let registered = null;
const posted = [];
window.AudioWorkletProcessor = class {
  constructor() {
    this.port = {
      onmessage: null,
      postMessage(message) {
        posted.push(message);
        log(`port → ${JSON.stringify(message).slice(0, 300)}`);
      },
    };
  }
};
window.registerProcessor = (name, processor) => {
  registered = processor;
};
window.sampleRate = 48000;
window.currentFrame = 0;

const hexBytes = (bytes) => [...bytes].map((b) => b.toString(16)).join(' ');

try {
  await import('/df/worklet.js');
  log(`Класс получен: ${registered ? 'да' : 'нет'}`, registered ? 'ok' : 'bad');
  log(`typeof crypto в странице: ${typeof crypto}`);
  const [wasm, model] = await Promise.all(['/df/df_bg.wasm', '/df/model.dfmodel'].map(async (path) => new Uint8Array(await (await fetch(path)).arrayBuffer())));
  log(`wasm ${wasm.length} байт, модель ${model.length} байт`);
  log(`первые байты модели: ${hexBytes(model.subarray(0, 4))} (gzip = 1f 8b)`);
  const wasmModule = await WebAssembly.compile(wasm);
  log('wasm скомпилирован', 'ok');
  for (const level of [50, 100, 0]) {
    posted.length = 0;
    try {
      // The processor reports a failed start through its port rather than by throwing.
      new registered({ processorOptions: { wasmModule, modelBytes: model, suppressionLevel: level } });
      const failed = posted.find((message) => message?.type === 'QUOVAL_INIT_FAILED');
      if (failed) throw new Error(String(failed.error).split('\n')[0]);
      log(`atten_lim=${level}: КОНСТРУКТОР ПРОШЁЛ`, 'ok');
      break;
    } catch (error) {
      log(`atten_lim=${level}: ${error instanceof Error ? error.message : String(error)}`, 'bad');
    }
  }
} catch (error) {
  fail(error, { stack: true });
}
