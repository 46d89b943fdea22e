// The diagnostic benches' arithmetic, run in Node from the very files the pages load: each
// report is fed recordings whose answer is known by construction.
import { describe, expect, it, vi } from 'vitest';
import { DF_SUPPRESSION_DB as APPLICATION_DF_DB } from '../src/features/voiceEngine/processing/deepFilterAssets';

vi.mock('../public/df/realFft.js', () => import('./realFft'));

interface Line {
  message: string;
  kind?: string;
}
interface Range {
  from: number;
  to: number;
}
type Lines = Line[];

// Held in variables: the benches are plain scripts of the web root, outside the typed sources.
const load = async <T>(name: string) => (await import(/* @vite-ignore */ `../public/${name}.js`)) as T;
const { buildSignal, renderClick, mulberry32 } = await load<{
  buildSignal(o?: { floorDb?: number }): Float32Array;
  renderClick(x: Float32Array, at: number, rnd: () => number): void;
  mulberry32(seed: number): () => number;
}>('speech-signal');
const { envelope, findWords, gapsBetween } = await load<{ envelope(x: Float32Array): Float32Array; findWords(e: Float32Array): { words: Range[] }; gapsBetween(w: Range[]): Range[] }>('audio-metrics');
const aec = await load<{ counterpart(r: Range, lag: number, length: number): Range | null; conditionReport(...a: unknown[]): Lines }>('aec-report');
const farEnd = await load<{ noiseFarEnd(): Int16Array; speechFarEnd(): Int16Array; wavBytes(pcm: Int16Array): Uint8Array }>('aec-far-end');
interface Analysis {
  words: number;
  gaps: number;
  snr: number;
  balance: number;
  speech: number;
  wordSpread: number;
  gapSpread: number;
  drift: number;
}
const agc = await load<{
  locate(x: Float32Array): { lag: number; score: number };
  geometry(lag: number, length: number): { words: Range[] };
  analyse(x: Float32Array, lag: number): Analysis | null;
  controlFailures(a: Analysis): string[];
  ramp(x: Float32Array, lag: number): { settled: number; series: { at: number }[]; first: number } | null;
}>('agc-analysis');
const denoise = await load<{ engineBlock(...a: unknown[]): { lines: Lines; delay?: number }; clicksLine(...a: unknown[]): Line }>('denoise-figures');
const engines = await load<{ DF_SUPPRESSION_DB: number; p99(b: number[], n: number): number }>('bench-engines');
const opus = await load<{ opusReport(rows: object[]): Lines }>('opus-report');
const sdp = await load<{ rewriteOpus(s: string, o: { dtx: boolean; fec: boolean }): string; redPreference(c: { mimeType: string }[], on: boolean): { mimeType: string }[]; pauseVerdict(r: number[], b: number): object }>('dtx-sdp');
const probe = await load<{ deltas(ref: number[], got: number[], p: number, rate: number): number[]; summary(v: number[]): object | null; copyText(o: string[]): string }>('audio-probe-math');

const SR = 48000;
const voice = buildSignal();

/** `seconds` of the looped voice as a microphone would record it, starting `phaseMs` into the loop. */
function recording(seconds: number, phaseMs: number, gain = 1, source = voice): Float32Array {
  const x = new Float32Array(seconds * SR);
  for (let i = 0; i < x.length; i++) x[i] = source[(i + phaseMs * 48) % source.length] * gain;
  return x;
}

const texts = (lines: Lines) => lines.map((l) => l.message);
const figure = (lines: Lines, label: string) => Number(/(-?[\d.]+) дБ/.exec(texts(lines).find((t) => t.includes(label)) ?? '')?.[1]);

describe('the echo probe', () => {
  it.each([
    [{ from: 300, to: 800 }, 0, 9_200 * 48, { from: 300, to: 800 }],
    [{ from: 300, to: 800 }, -1000, 9_200 * 48, { from: 5300, to: 5800 }],
    [{ from: 8000, to: 8500 }, 900, 9_200 * 48, { from: 2900, to: 3400 }],
    [{ from: 100, to: 9000 }, 500, 9_200 * 48, null],
  ])('the range %j %i ms later in a recording of %i samples is %j', (range, lag, length, expected) => {
    expect(aec.counterpart(range, lag, length)).toEqual(expected);
  });

  const baseline = recording(9.2, 0);
  const { words } = findWords(envelope(baseline));
  const gaps = gapsBetween(words);

  it('a condition 6 dB quieter at another phase reads 6 dB down in every figure, early and late', () => {
    const lines = aec.conditionReport('Тише', 'EC', baseline, recording(9.2, 500, 0.5), words, gaps);
    for (const label of ['ОБЩИЙ УРОВЕНЬ', 'СОГЛАСНЫЕ 4-8кГц', 'ГЛАСНЫЕ 0.3-3кГц', 'ХУДШЕЕ СЛОВО', 'ФОН В ПАУЗАХ', 'ПЕРВЫЕ 3 С', 'ПОСЛЕ НИХ']) {
      expect(figure(lines, label), label).toBeCloseTo(-6, 0);
    }
    expect(texts(lines)[1]).toBe(`── Тише ${'─'.repeat(42)}`);
  });

  it('counterparts that all lie in the first 3 s leave the late figure without words', () => {
    const lines = aec.conditionReport('Коротко', 'NS', baseline, recording(3.4, 0), words, gaps);
    expect(texts(lines)).toContain('  NS ПОСЛЕ НИХ: нет слов');
    expect(figure(lines, 'ПЕРВЫЕ 3 С')).toBeCloseTo(0, 1);
  });

  it('a silent recording is not aligned, and says the numbers would be wrong', () => {
    const lines = aec.conditionReport('Тишина', 'DT', baseline, new Float32Array(9.2 * SR), words, gaps);
    expect(lines).toEqual([{ message: 'Тишина: НЕ СОВМЕСТИЛ записи (корреляция 0.0) — числа ниже неверны', kind: 'bad' }]);
  });

  it('far ends are 10 s of 16-bit mono PCM in a WAV container; the second voice peaks at 0.7', () => {
    const speech = farEnd.speechFarEnd();
    expect(speech).toHaveLength(480_000);
    expect(Math.max(...speech.map(Math.abs))).toBe(Math.trunc(0.7 * 32767));
    const wav = farEnd.wavBytes(farEnd.noiseFarEnd());
    const view = new DataView(wav.buffer);
    const ascii = (at: number, n: number) => String.fromCharCode(...wav.subarray(at, at + n));
    expect([ascii(0, 4), view.getUint32(4, true), ascii(8, 8), view.getUint16(22, true), view.getUint32(24, true), view.getUint32(28, true), ascii(36, 4), view.getUint32(40, true)]).toEqual([
      'RIFF',
      36 + 960_000,
      'WAVEfmt ',
      1,
      48_000,
      96_000,
      'data',
      960_000,
    ]);
    expect(wav).toHaveLength(44 + 960_000);
  });
});

describe('the auto-gain probe', () => {
  it.each([0, 1234, 5999])('locates a recording that starts %i ms before the loop ends', (lag) => {
    expect(agc.locate(recording(8, (6000 - lag) % 6000))).toMatchObject({ lag, score: expect.any(Number) });
    expect(agc.locate(recording(8, (6000 - lag) % 6000)).score).toBeGreaterThan(0.99);
  });

  it('a 16 s recording yields every whole word it holds once, from the periods around its start', () => {
    const { words } = agc.geometry(5999, 16 * SR);
    const onsets = words.map((w) => w.from);
    expect(new Set(onsets).size).toBe(onsets.length);
    // The period that began a hair before the recording gives its first word at 5999 − 6000 + 300;
    // the third period's fifth word would end past 16 s.
    expect(onsets[0]).toBe(299);
    expect(onsets).toHaveLength(6 + 6 + 4);
    expect(onsets.every((o) => o >= 0 && o + 500 <= 16_000)).toBe(true);
  });

  it('the nominal voice meets the control\'s known answers; a too-short recording gives nothing', () => {
    const steady = recording(8, 0);
    const a = agc.analyse(steady, agc.locate(steady).lag)!;
    expect(a.snr).toBeGreaterThan(18);
    expect(a.snr).toBeLessThan(26);
    expect(a.balance).toBeCloseTo(-16.4, 0);
    expect(agc.controlFailures(a)).toEqual([]);
    expect(agc.controlFailures({ ...a, snr: 30, wordSpread: 2.5 })).toEqual(['сигнал/шум контроля 30.0 дБ, ждём ~22', 'слова контроля гуляют на 2.5 дБ, ждём ~0']);
    expect(agc.analyse(recording(2, 0), 0)).toBeNull();
  });

  it('a steady level settles at the first word; a gain that climbs for 4 s settles after it', () => {
    const steady = recording(16, 0);
    const flat = agc.ramp(steady, 0)!;
    expect(flat.settled).toBe(flat.series[0].at);
    const climbing = Float32Array.from(steady, (v, i) => v * Math.min(1, 0.25 + i / (4 * SR)));
    const rising = agc.ramp(climbing, 0)!;
    expect(rising.first).toBeLessThan(-6);
    expect(rising.settled).toBeGreaterThan(2.5);
    expect(rising.settled).toBeLessThan(4.5);
  });
});

describe('the noise suppressor probes', () => {
  const clean = buildSignal({ floorDb: -60 });
  const noisy = buildSignal({ floorDb: -26 });
  const { words } = findWords(envelope(clean));
  const reference = { clean, noisy, words, gaps: gapsBetween(words) };
  /** A render that recorded `headMs` of silence before the source started, by an engine `delayMs` late. */
  const rendered = (x: Float32Array, headMs: number, delayMs = 0) => {
    const out = new Float32Array(x.length + (headMs + delayMs) * 48);
    out.set(x, (headMs + delayMs) * 48);
    return { out, head: headMs };
  };

  it('the control reads a delay of 0 and figures of 0 dB; it removes no noise', () => {
    const { lines, delay } = denoise.engineBlock('Без обработки (контроль)', reference, rendered(clean, 37), rendered(noisy, 41));
    expect(delay).toBe(0);
    for (const label of ['СЪЕЛ СОГЛАСНЫХ', 'СЪЕЛ ГЛАСНЫХ', 'УБРАЛ ШУМА']) expect(figure(lines, label), label).toBeCloseTo(0, 1);
  });

  it('an engine that delays by 20 ms and halves the noise reads so; an empty output is skipped', () => {
    const quieter = Float32Array.from(noisy, (v, i) => v - 0.5 * (noisy[i] - clean[i]));
    const { lines, delay } = denoise.engineBlock('Движок', reference, rendered(clean, 40, 20), rendered(quieter, 33, 20));
    expect(delay).toBe(20);
    expect(figure(lines, 'УБРАЛ ШУМА')).toBeCloseTo(6, 0);
    const empty = denoise.engineBlock('Движок', reference, rendered(clean, 0), { out: new Float32Array(1000), head: 0 });
    expect(empty).toEqual({ lines: [{ message: 'Движок: выход ПУСТОЙ — движок не отработал', kind: 'bad' }] });
  });

  it('a pass-through keeps its clicks at 0 dB', () => {
    const clicky = buildSignal({ floorDb: -45 });
    const rnd = mulberry32(9);
    for (const at of [0.95, 1.85]) renderClick(clicky, at * SR, rnd);
    expect(denoise.clicksLine(reference, clicky, [950, 1850], rendered(clicky, 10), 0).message).toBe('  ЩЕЛЧОК ПО КЛАВИШЕ: 0.0 дБ (слово при этом 0.0 дБ)');
  });

  it.each([
    [[0, 0, 0, 0, 0, 99, 1], 100, 2.5],
    [[0, 0, 0, 0, 0, 40, 1], 41, 3],
    [[0, 90, 9, 1], 100, 1],
    [[3], 3, 0],
  ])('gaps in buckets %j of %i calls have a p99 of %d ms', (buckets, callbacks, expected) => {
    expect(engines.p99(buckets, callbacks)).toBe(expected);
  });

  it("builds DeepFilterNet with the application's own attenuation limit", () => {
    expect(engines.DF_SUPPRESSION_DB).toBe(APPLICATION_DF_DB);
  });
});

describe('the codec and transport probes', () => {
  const row = (bps: number, consDb: number, like = 0.9) => ({ bps, realKbps: bps / 1000 + 1, consDb, vowDb: -1, allDb: -0.5, floorDb: 3, like });

  it('8 kbit/s is the control: fricatives that did not collapse there void the verdict', () => {
    const void_ = texts(opus.opusReport([row(8000, -1.5), row(40000, -1), row(64000, -0.5)]));
    expect(void_.at(-1)).toBe('КОНТРОЛЬ НЕ ПРОЙДЕН: на 8 кбит/с шипящие просели всего на 1.5 дБ — замер не чувствует битрейт, выводы недействительны');
    const verdict = texts(opus.opusReport([row(8000, -12), row(40000, -3, 0.8), row(64000, -1, 0.85)]));
    const rowLine = ['      8 к', '      9.0 к', '          -12.0 дБ', '     -1.0 дБ', '   -0.5 дБ', '          3.0 дБ', '  0.90'].join('');
    expect(verdict[3]).toBe(rowLine);
    expect(verdict.slice(-6)).toEqual(['── ИТОГ: ЧТО ПОКУПАЕТ 64 ВМЕСТО 40 ───────────', '  ШИПЯЩИЕ: 2.0 дБ', '  ГЛАСНЫЕ: 0.0 дБ', '  ОБЩИЙ УРОВЕНЬ: 0.0 дБ', '  ПОХОЖЕСТЬ: 0.050', '  ЦЕНА: реально 41.0 → 65.0 кбит/с на поток']);
  });

  it('Opus lines get the probe\'s switches, other keys kept in place and others\' lines untouched', () => {
    const offer = ['v=0', 'a=rtpmap:111 OPUS/48000/2', 'a=rtpmap:63 red/48000/2', 'a=fmtp:111 minptime=10;useinbandfec=1; junk ;usedtx=0', 'a=fmtp:63 111/111', ''].join('\r\n');
    expect(sdp.rewriteOpus(offer, { dtx: true, fec: false }).split('\r\n')).toEqual([
      'v=0',
      'a=rtpmap:111 OPUS/48000/2',
      'a=rtpmap:63 red/48000/2',
      'a=fmtp:111 minptime=10;useinbandfec=0;usedtx=1;stereo=0;maxaveragebitrate=40000',
      'a=fmtp:63 111/111',
      '',
    ]);
    const codecs = [{ mimeType: 'audio/opus' }, { mimeType: 'audio/red' }, { mimeType: 'audio/G722' }];
    expect(sdp.redPreference(codecs, true).map((c) => c.mimeType)).toEqual(['audio/red', 'audio/opus', 'audio/G722']);
    expect(sdp.redPreference(codecs, false).map((c) => c.mimeType)).toEqual(['audio/opus', 'audio/G722']);
    expect(sdp.pauseVerdict([80, 30, 50], 20)).toEqual({ median: 50, worst: 80, added: 60 });
  });

  it('a measured leg that missed its first two bursts still reads the true latency, not a period more', () => {
    const period = 0.5;
    const ref = [0, 1, 2, 3, 4, 5].map((k) => k * 24_000 + 100);
    const got = ref.slice(2).map((f) => f + 960);
    const pairs = probe.deltas(ref, got, period, SR);
    expect(pairs).toEqual([20, 20, 20]);
    expect(probe.summary(pairs)).toEqual({ n: 3, median: 20, min: 20, max: 20 });
    expect(probe.summary([20, 20])).toBeNull();
    // A detection more than half a period after its reference is no pair.
    expect(probe.deltas([0], [1000, 13_000], period, SR)).toEqual([]);
  });

  it('the copy holds sections 0 to 4 only: with only the breakout section run it is empty', () => {
    expect(probe.copyText(['', '', '', '', ''])).toBe('(пусто)');
    expect(probe.copyText(['a\n', '', ' b ', '', ''])).toBe('--- тест 0 ---\na\n\n--- тест 2 ---\nb');
  });
});
