import { describe, expect, it } from 'vitest';
import { схемаОтчётаГолоса, ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ, type VoiceReport } from '../../../shared/wire/voiceReport';
import { createCallDiag, FLUSH_EVERY_MS, reasonOf } from './callDiag';
import { DiagHistogram } from './diagHistogram';

function bank() {
  let now = 0;
  let tick: (() => void) | null = null;
  const sent: VoiceReport[] = [];
  const diag = createCallDiag({
    now: () => now,
    send: (report) => sent.push(report),
    environment: () => ({ app: '0.9.1', build: '42', shell: 'web', engine: 'chromium', platform: 'linux' }),
    randomBytes: (count) => Uint8Array.from({ length: count }, (_, i) => i * 37),
    setInterval: (run) => (tick = run),
    clearInterval: () => (tick = null),
  });
  /** Moves the clock, firing the flush timer once per period passed. */
  const pass = (ms: number) => {
    const before = Math.floor(now / FLUSH_EVERY_MS);
    now += ms;
    for (let i = before; i < Math.floor(now / FLUSH_EVERY_MS); i++) tick?.();
  };
  return { diag, sent, pass };
}
const meta = () => ({ ns: 'rnnoise', ec: 'on', path: 'graph' }) as const;
const bytes = (report: unknown) => new TextEncoder().encode(JSON.stringify(report)).length;

describe('the call diagnostics bank', () => {
  it('sends one final report with seq 0 for a call under 3 minutes, without an echo object when no summary came', () => {
    const { diag, sent, pass } = bank();
    const call = diag.начать(meta);
    diag.опросПриёма({ буферМс: 60, замазка: 0.01 });
    pass(170_000);
    diag.закончить('leave', 'button');
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ call, seq: 0, fin: true, why: 'leave', by: 'button', sec: 170, ns: 'rnnoise', ec: 'on', path: 'graph' });
    expect(call).toMatch(/^[A-Za-z0-9_-]{22}$/);
    expect('aec' in sent[0]).toBe(false);
    expect(schemaOk(sent[0])).toBe(true);
    expect(diag.активен).toBe(false);
  });

  it('sends reports 3 minutes apart as seq 0 and 1; hiding 30 s after a flush adds nothing, a minute after does', () => {
    const { diag, sent, pass } = bank();
    diag.начать(meta);
    pass(FLUSH_EVERY_MS);
    pass(30_000);
    diag.фон();
    pass(FLUSH_EVERY_MS - 30_000);
    expect(sent.map((report) => [report.seq, report.fin])).toEqual([[0, false], [1, false]]);
    pass(60_000);
    diag.фон();
    diag.закончить('drop');
    expect(sent.map((report) => [report.seq, report.fin, report.why])).toEqual([[0, false, undefined], [1, false, undefined], [2, false, undefined], [3, true, 'drop']]);
  });

  it.each([
    ['пинг 120 мс', 'пинг 120 мс'],
    ['достраивание 12 %', 'достраивание 12 %'],
    ['потери приёма 3,5 %', 'потери приёма 3,5 %'],
    ['приём речи остановился', 'нет данных'],
    ['пинг 12345678901 мс', 'нет данных'],
    ['<script>', 'нет данных'],
  ])('an icon reason "%s" arrives as "%s"', (reason, sentAs) => {
    const { diag, sent } = bank();
    diag.начать(meta);
    diag.опросПриёма({ качествоLiveKit: 'good', качествоЗначка: 'чудесно', причинаЗначка: reason });
    diag.закончить();
    expect(sent[0].net).toMatchObject({ причинаЗначка: sentAs, качествоLiveKit: 'good', качествоЗначка: 'unknown' });
    expect(reasonOf(reason)).toBe(sentAs);
  });

  it('clamps NaN, negative and huge statistics and stays within the schema and its byte limit', () => {
    const { diag, sent } = bank();
    diag.начать(meta);
    const processors = Array.from({ length: 20 }, (_, i) => ({ id: i }));
    for (const processor of processors) {
      diag.сводкаСтупени(processor, { stageBlocks: 1e30, passBlocks: NaN, rawGaps: -5, hold: 5000, ценаМкс: 1e12, rawRefused: 'refused 441000 Hz', why: { ok: 1e40 } });
    }
    for (let i = 0; i < 500; i++) {
      diag.опросПриёма({ буферМс: i % 2 ? NaN : 1e15, замазка: -1, потери: Infinity, растянуто: 5, потоков: 1e20, кто: `peer${i}~a`, потериОтправки: NaN, дрожьПриходаМс: -3 });
      diag.задержкаМс(i % 3 ? Number.POSITIVE_INFINITY : 1e18);
    }
    diag.дрожьМикрофона(Number.NaN, 1, 1);
    diag.закончить('other');
    const [report] = sent;
    expect(schemaOk(report)).toBe(true);
    expect(bytes(report)).toBeLessThanOrEqual(ПОТОЛОК_ТЕЛА_ОТЧЁТА_БАЙТ);
    expect(report.aec).toMatchObject({ stageBlocks: 2147483647, rawGaps: 0, sessions: 20, holdCeilReports: 20, rawRefusedRate: 441000 });
    expect(report.net).toMatchObject({ polls: 500, streamsMax: 2147483647, stretchMeanBp: 10_000, rttMaxMs: 2147483647 });
  });

  it('keeps the earlier counts when a processor restarts, and counts microphone timing across its restart', () => {
    const { diag, sent } = bank();
    diag.начать(meta);
    const processor = {};
    diag.сводкаСтупени(processor, { stageBlocks: 100, rawGaps: 2 });
    diag.сводкаСтупени(processor, { stageBlocks: 150, rawGaps: 3 });
    diag.сводкаСтупени(processor, { stageBlocks: 10, rawGaps: 1 });
    diag.дрожьМикрофона(100, 10, 1);
    diag.дрожьМикрофона(150, 12, 1);
    diag.дрожьМикрофона(20, 2, 0);
    diag.опросПриёма({});
    diag.закончить();
    expect(sent[0].aec).toMatchObject({ stageBlocks: 160, rawGaps: 4, sessions: 2, reports: 3 });
    expect(sent[0].net).toMatchObject({ micJudged: 170, micLate20Pm: 82, micLate40Pm: 6 });
  });
});

describe('the diagnostics histogram', () => {
  it('answers quantiles within what it saw and ignores what cannot be counted', () => {
    const histogram = new DiagHistogram();
    expect(histogram.quantile(0.5)).toBeNull();
    for (const value of [0.5, 10, 20, 40, 80, -1, NaN, Infinity]) histogram.add(value);
    expect(histogram.count).toBe(5);
    // Bucket 0 stands for 0, but no answer goes below the smallest value seen.
    expect(histogram.quantile(0)).toBe(0.5);
    expect(histogram.quantile(0.5)).toBeCloseTo(2 ** (Math.floor(Math.log2(20) * 4) / 4 + 1 / 8), 6);
    expect(histogram.quantile(1)).toBe(80);
  });
});

function schemaOk(report: unknown): boolean {
  return схемаОтчётаГолоса.safeParse(report).success;
}
