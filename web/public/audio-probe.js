// The latency of the pieces the in-page audio graph is built from, section by section; a classic
// script (the page's policy runs no inline script), its arithmetic in a module of its own.
(async () => {
  const { burstSamples, copyText, deltas, ms2, softClipCurve, summary } = await import('/audio-probe-math.js');
  const $ = (id) => document.getElementById(id);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const RATE = 48000;
  const SECTIONS = ['0', '1', '1b', '2', '3', '4'];
  const show = (id, lines) => ($(`out${id}`).textContent = lines.join('\n'));

  /** A context with the probe node: `legs` inputs, pulled every quantum without being heard. */
  async function bench(legs, threshold) {
    const context = new AudioContext({ latencyHint: 'interactive', sampleRate: RATE });
    await context.resume();
    await context.audioWorklet.addModule('/audio-probe-worklet.js');
    const probe = new AudioWorkletNode(context, 'probe', {
      numberOfInputs: legs,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { threshold, refractory: Math.round(0.15 * context.sampleRate) },
    });
    const sink = new GainNode(context, { gain: 0 });
    probe.connect(sink).connect(context.destination);
    const detections = Array.from({ length: legs }, () => []);
    probe.port.onmessage = ({ data }) => detections[data.i].push(data.f);
    return { context, probe, detections };
  }

  function bursts(context, periodS, amp) {
    const samples = burstSamples(periodS, context.sampleRate, amp);
    const buffer = context.createBuffer(1, samples.length, context.sampleRate);
    buffer.copyToChannel(samples, 0);
    return new AudioBufferSourceNode(context, { buffer, loop: true });
  }

  const oneChannel = (context) => {
    const destination = context.createMediaStreamDestination();
    destination.channelCount = 1;
    return destination;
  };

  const rawMic = () => navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false, channelCount: 1 } });

  const padded = (name, width, s, missing) =>
    s ? `${name.padEnd(width)} ${ms2(s.median).padStart(7)} мс   (${ms2(s.min)}…${ms2(s.max)}, n=${s.n})` : `${name.padEnd(width)}${missing}`;

  async function section0() {
    const context = new AudioContext({ latencyHint: 'interactive', sampleRate: RATE });
    try {
      await context.resume();
      show('0', [
        `sampleRate      ${context.sampleRate} Hz`,
        `baseLatency     ${ms2((context.baseLatency ?? 0) * 1000)} ms   (движок → ОС)`,
        `outputLatency   ${ms2((context.outputLatency ?? 0) * 1000)} ms   (ОС → динамик)`,
        `состояние       ${context.state}`,
        `userAgent       ${navigator.userAgent}`,
      ]);
    } finally {
      await context.close();
    }
  }

  async function section1() {
    const { context, probe, detections } = await bench(2, 0.2);
    try {
      const source = bursts(context, 0.5, 0.9);
      source.connect(probe, 0, 0);
      const bridge = oneChannel(context);
      source.connect(bridge);
      context.createMediaStreamSource(new MediaStream(bridge.stream.getAudioTracks())).connect(probe, 0, 1);
      source.start();
      await sleep(8000);
      source.stop();
      const s = summary(deltas(detections[0], detections[1], 0.5, context.sampleRate));
      show(
        '1',
        s
          ? [`мост MediaStream:  медиана ${ms2(s.median)} мс`, `                   разброс ${ms2(s.min)} … ${ms2(s.max)} мс  (${s.n} замеров)`, '', 'Это цена ОДНОГО прохода через мост. Граф усиления микрофона', 'платит её один раз, на выходе в энкодер.']
          : [`не удалось: импульсов поймано ${detections[0].length}/${detections[1].length}`],
      );
    } finally {
      await context.close();
    }
  }

  async function readChunks(track) {
    const reader = new MediaStreamTrackProcessor({ track }).readable.getReader();
    const sizes = [];
    let duration = null;
    for (let i = 0; i < 5; i++) {
      const next = await Promise.race([reader.read(), sleep(1000).then(() => null)]);
      if (!next || next.done) break;
      sizes.push(next.value.numberOfFrames);
      duration ??= (next.value.numberOfFrames / next.value.sampleRate) * 1000;
      next.value.close();
    }
    reader.cancel().catch(() => {});
    track.stop();
    return { sizes, duration };
  }

  async function section1b() {
    if (typeof MediaStreamTrackProcessor === 'undefined' || typeof MediaStreamTrackGenerator === 'undefined') {
      return show('1b', ['breakout box в этом браузере недоступен —', 'MediaStreamTrackProcessor / MediaStreamTrackGenerator не определены.', 'Значит этот путь нам закрыт, и 20 мс моста снимаются только нативно.']);
    }
    const { context, probe, detections } = await bench(3, 0.2);
    let generator = null;
    try {
      const source = bursts(context, 0.5, 0.9);
      source.connect(probe, 0, 0);
      const shared = oneChannel(context);
      source.connect(shared);
      const microphone = shared.stream.getAudioTracks()[0];
      // Clones: one track reliably feeds only one media-stream source per context.
      const bridgeIn = context.createMediaStreamSource(new MediaStream([microphone.clone()]));
      const bridgeOut = context.createMediaStreamDestination();
      bridgeIn.connect(bridgeOut);
      context.createMediaStreamSource(bridgeOut.stream).connect(probe, 0, 1);
      generator = new MediaStreamTrackGenerator({ kind: 'audio' });
      new MediaStreamTrackProcessor({ track: microphone.clone() }).readable.pipeTo(generator.writable).catch(() => {});
      context.createMediaStreamSource(new MediaStream([generator])).connect(probe, 0, 2);
      source.start();
      await sleep(8000);
      const { sizes, duration } = await readChunks(microphone.clone());
      source.stop();
      const rate = context.sampleRate;
      const bridge = summary(deltas(detections[0], detections[1], 0.5, rate));
      const box = summary(deltas(detections[0], detections[2], 0.5, rate));
      const lines = [`импульсов поймано: опора ${detections[0].length}, мост ${detections[1].length}, box ${detections[2].length}`, ''];
      lines.push(bridge ? `мост:         медиана ${ms2(bridge.median)} мс   (${ms2(bridge.min)} … ${ms2(bridge.max)})` : 'мост:         замерить не удалось');
      lines.push(box ? `breakout box: медиана ${ms2(box.median)} мс   (${ms2(box.min)} … ${ms2(box.max)})` : 'breakout box: замерить не удалось');
      if (bridge && box) {
        const cheaper = bridge.median >= box.median ? 'breakout box дешевле' : 'мост дешевле';
        lines.push('', `РАЗНИЦА: ${cheaper} на ${ms2(Math.abs(bridge.median - box.median))} мс`, '');
        lines.push('Обе ноги включают общий возврат в Web Audio, которого в продакшене', 'нет — но он одинаков, поэтому в разнице его не остаётся. Сравнивать', 'надо именно разницу, а не каждое число с тестом 1.');
      }
      if (sizes.length) lines.push('', `кадр breakout box: ${sizes.join(', ')} отсчётов (${ms2(duration)} мс)`, `для сравнения: AudioWorklet всегда 128 (${ms2((128 / rate) * 1000)} мс), RNNoise хочет 480`);
      show('1b', lines);
    } finally {
      generator?.stop();
      await context.close();
    }
  }

  /** One acoustic pass: bursts out of the speakers, the microphone (through `route`) back in. */
  async function acousticPass(route, seconds = 10, periodS = 0.6) {
    const { context, probe, detections } = await bench(2, 0.06);
    const stream = await rawMic().catch(async (error) => {
      await context.close();
      throw error;
    });
    try {
      const source = bursts(context, periodS, 0.95);
      source.connect(probe, 0, 0);
      const cleanup = await route(context, source, stream, probe);
      source.start();
      await sleep(seconds * 1000);
      source.stop();
      cleanup?.();
      return summary(deltas(detections[0], detections[1], periodS, context.sampleRate));
    } finally {
      for (const track of stream.getTracks()) track.stop();
      await context.close();
    }
  }

  function boostGraph(oversample) {
    return (context, source, stream, probe) => {
      source.connect(context.destination);
      const gate = new GainNode(context, { gain: 1 });
      const shaper = new WaveShaperNode(context, { curve: softClipCurve(1.5), oversample });
      const out = oneChannel(context);
      context.createMediaStreamSource(stream).connect(gate).connect(shaper).connect(out);
      context.createMediaStreamSource(out.stream).connect(probe, 0, 1);
    };
  }

  async function section2() {
    const passes = [
      ['1/3 сырой микрофон…', 'сырой микрофон', (context, source, stream, probe) => {
        source.connect(context.destination);
        context.createMediaStreamSource(stream).connect(probe, 0, 1);
      }],
      ['2/3 граф усиления (4× передискретизация)…', '+ граф усиления, 4×', boostGraph('4x')],
      ['3/3 граф усиления (без передискретизации)…', '+ граф усиления, без 4×', boostGraph('none')],
    ];
    const results = [];
    for (const [progress, , route] of passes) {
      show('2', [progress]);
      results.push(await acousticPass(route));
    }
    const lines = passes.map(([, name], i) => padded(name, 34, results[i], '   — импульсов не поймано'));
    lines.push('');
    const [raw, four, none] = results;
    if (raw && four && none) {
      lines.push(`ЦЕНА УСИЛЕНИЯ (как сейчас):     ${ms2(four.median - raw.median)} мс`, `ЦЕНА без 4× передискретизации:  ${ms2(none.median - raw.median)} мс`, `из них сама передискретизация:  ${ms2(four.median - none.median)} мс`);
    } else {
      lines.push('Мало данных. Проверь: динамики включены и слышны микрофону,', 'громкость не на минимуме, микрофон не заглушён.');
    }
    show('2', lines);
  }

  async function section3() {
    const mic = (context, stream, probe) => context.createMediaStreamSource(stream).connect(probe, 0, 1);
    const passes = [
      ['1/3 напрямую (опорная точка)…', 'напрямую', (context, source, stream, probe) => {
        source.connect(context.destination);
        mic(context, stream, probe);
      }],
      ['2/3 через <audio> — как сейчас…', 'через <audio> (сейчас)', (context, source, stream, probe) => {
        const out = oneChannel(context);
        source.connect(out);
        const element = document.createElement('audio');
        element.srcObject = out.stream;
        element.volume = 1;
        document.body.append(element);
        element.play().catch(() => {});
        mic(context, stream, probe);
        return () => element.remove();
      }],
      ['3/3 через Web Audio — как нужно для 200%…', 'через Web Audio (для >100%)', (context, source, stream, probe) => {
        const out = oneChannel(context);
        source.connect(out);
        // Exactly 1.0: a louder pass would cross the threshold earlier on the burst's ramp.
        context.createMediaStreamSource(out.stream).connect(new GainNode(context, { gain: 1 })).connect(context.destination);
        mic(context, stream, probe);
      }],
    ];
    const results = [];
    for (const [progress, , route] of passes) {
      show('3', [progress]);
      results.push(await acousticPass(route));
    }
    const lines = passes.map(([, name], i) => padded(name, 34, results[i], '   — импульсов не поймано'));
    lines.push('');
    const [, element, graph] = results;
    if (element && graph) {
      const spreadOf = (s) => s.max - s.min;
      lines.push(`<audio>    медиана ${ms2(element.median)} мс, разброс ${ms2(spreadOf(element))} мс`, `Web Audio  медиана ${ms2(graph.median)} мс, разброс ${ms2(spreadOf(graph))} мс`);
      if (graph.median < element.median && spreadOf(graph) < spreadOf(element)) lines.push('ВЫВОД: Web Audio не дороже элемента — ниже по медиане и стабильнее.');
      else if (graph.median < element.median) lines.push('ВЫВОД: Web Audio ниже по медиане, но не стабильнее. Прогони ещё раз.');
      else lines.push(`ВЫВОД: Web Audio дороже на ${ms2(graph.median - element.median)} мс. Ползунок выше 100% не делать.`);
      if (spreadOf(element) > 5) lines.push('', `Отдельно: текущий путь через <audio> сам по себе гуляет на ${ms2(spreadOf(element))} мс.`);
    } else {
      lines.push('Мало данных. Проверь динамики и микрофон.');
    }
    show('3', lines);
  }

  async function section4() {
    const passes = [
      ['1/2 чистая задержка узла…', 'задержка компрессора', { threshold: 0, ratio: 1 }],
      ['2/2 с рабочими настройками…', 'он же, в работе', { threshold: -20, knee: 15, ratio: 4, attack: 0.005, release: 0.25 }],
    ];
    const results = [];
    for (const [progress, , settings] of passes) {
      show('4', [progress]);
      const { context, probe, detections } = await bench(2, 0.2);
      try {
        const source = bursts(context, 0.4, 0.9);
        source.connect(probe, 0, 0);
        source.connect(new DynamicsCompressorNode(context, settings)).connect(probe, 0, 1);
        source.start();
        await sleep(4000);
        source.stop();
        results.push(summary(deltas(detections[0], detections[1], 0.4, context.sampleRate)));
      } finally {
        await context.close();
      }
    }
    const lines = passes.map(([, name], i) => padded(name, 30, results[i], '   — не измерено'));
    const transparent = results[0];
    if (transparent) {
      lines.push('');
      if (transparent.median < 8) lines.push('ВЫВОД: дёшево. Ставим — это единственный способ реально прибавить громкость.');
      else if (transparent.median < 20) lines.push('ВЫВОД: заметно. Ставить только для тех, кого подняли выше 100%.');
      else lines.push('ВЫВОД: дорого. Громкость выше 100% этого не стоит.');
    }
    show('4', lines);
  }

  const bodies = { 0: section0, 1: section1, '1b': section1b, 2: section2, 3: section3, 4: section4 };
  for (const id of SECTIONS) {
    const button = $(`run${id}`);
    button.addEventListener('click', async () => {
      button.disabled = id !== '0';
      if (id === '1' || id === '1b') show(id, ['измеряю…']);
      try {
        await bodies[id]();
      } catch (error) {
        show(id, [`ошибка: ${error instanceof Error ? error.message : String(error)}`]);
      } finally {
        button.disabled = false;
      }
    });
  }

  $('copy').addEventListener('click', async () => {
    const text = copyText(['0', '1', '2', '3', '4'].map((id) => $(`out${id}`).textContent ?? ''));
    try {
      await navigator.clipboard.writeText(text);
      $('copied').textContent = 'скопировано';
    } catch {
      $('copied').textContent = 'не вышло — выдели и скопируй вручную';
    }
    setTimeout(() => ($('copied').textContent = ''), 2500);
  });
})();
