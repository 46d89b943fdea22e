// Whether each noise suppressor keeps the live audio thread on time: a counter beside the engine
// times the gaps between its own calls by the wall clock, for 15 s of real time per engine.
import { SHORT, done, fail, log, logAll } from '/bench-frame.js';
import { ENGINES, buildEngine, timingLines } from '/bench-engines.js';
import { sleep } from '/bench-text.js';
import { SR, buildSignal } from '/speech-signal.js';

const RUN_S = SHORT ? 2 : 15;

async function measure(key) {
  const context = new AudioContext({ sampleRate: SR, latencyHint: 'interactive' });
  try {
    await context.audioWorklet.addModule('/frame-timing-worklet.js');
    await context.resume();
    const signal = buildSignal({ floorDb: -30 });
    const buffer = context.createBuffer(1, signal.length, SR);
    buffer.copyToChannel(signal, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    const engine = await buildEngine(context, key, log, '  ');
    const counter = new AudioWorkletNode(context, 'quoval-frame-timing', { numberOfInputs: 1, numberOfOutputs: 1 });
    const sink = context.createGain();
    sink.gain.value = 0;
    counter.connect(sink).connect(context.destination);
    if (engine) source.connect(engine).connect(counter);
    else source.connect(counter);
    await sleep(1200);
    if (engine?.initFailed) return null;
    source.start();
    await sleep(RUN_S * 1000);
    const timing = new Promise((resolve) => {
      counter.port.onmessage = (event) => event.data?.type === 'TIMING' && resolve(event.data);
    });
    counter.port.postMessage({ type: 'REPORT' });
    return await timing;
  } finally {
    await context.close();
  }
}

try {
  log('Каждый движок работает 15 с в РЕАЛЬНОМ времени. Всего около минуты…');
  log('Здоровая пауза между вызовами — 2.67 мс. Всё, что заметно больше, слышно как треск.');
  log('');
  log(
    'ЧИТАТЬ ПО КОНТРОЛЮ. Chrome отдаёт кванты пачками, поэтому даже без обработки p99 выходит около 11 мс — это не голодание, а форма планировщика. Сравнивать движок нужно с контролем, а не с 2.67; годится этот стенд только на ГРУБОЕ голодание (колонка >30 мс), тонкой разницы между моделями он не различает.',
    'warn',
  );
  for (const { key, title } of ENGINES) {
    let timing;
    try {
      timing = await measure(key);
    } catch (error) {
      log(`  ${title}: ${error instanceof Error ? error.message : String(error)}`, 'bad');
      continue;
    }
    if (timing) logAll(timingLines(title, timing, RUN_S));
  }
  log('');
  done();
} catch (error) {
  fail(error);
  done();
}
