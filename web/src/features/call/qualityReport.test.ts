import { describe, expect, it } from 'vitest';
import { joinWords, numbers, qualityVerdict, routeWords, supportText, tracePaths, type QualityFacts } from './qualityReport';

const steady: QualityFacts = { connecting: false, reconnecting: false, quality: 'excellent', rtt: 40, transport: 'host/udp', concealPct: null, confirmedReceiveImpairment: false };

describe('the call quality verdict', () => {
  it.each<[string, Partial<QualityFacts>, string, string]>([
    ['connecting', { connecting: true }, 'Подключаемся', 'wait'],
    ['reconnecting', { reconnecting: true }, 'Переподключаемся', 'poor'],
    ['lost', { quality: 'lost' }, 'Связь потеряна', 'poor'],
    ['a confirmed receive impairment', { quality: 'poor', confirmedReceiveImpairment: true, concealPct: 9 }, 'Слабое соединение', 'poor'],
    ['concealment of 3 %', { quality: 'poor', concealPct: 3 }, 'Сеть теряет пакеты', 'poor'],
    ['rtt 320 ms with the server saying excellent', { rtt: 320 }, 'Большая задержка', 'poor'],
    ['a low server mark', { quality: 'poor' }, 'Слабое соединение', 'poor'],
    ['a detour', { transport: 'relay/tcp' }, 'Звук идёт в обход', 'good'],
    ['no server mark and no round trip yet', { quality: 'unknown', rtt: null }, 'Замеряем', 'measuring'],
    ['no server mark, a round trip of 40 ms', { quality: 'unknown' }, 'Связь отличная', 'great'],
    ['no server mark, a round trip of 200 ms', { quality: 'unknown', rtt: 200 }, 'Связь хорошая', 'good'],
    ['a good mark', { quality: 'good' }, 'Связь хорошая', 'good'],
    ['an excellent mark', {}, 'Связь отличная', 'great'],
  ])('%s → "%s"', (_, change, title, level) => {
    const verdict = qualityVerdict({ ...steady, ...change });
    expect([verdict.title, verdict.level]).toEqual([title, level]);
  });

  it('names the figures in its explanations', () => {
    expect(qualityVerdict({ ...steady, quality: 'poor', concealPct: 4.257 }).explanation).toMatch(/^4,26 % звука/);
    expect(qualityVerdict({ ...steady, rtt: 320 }).explanation).toMatch(/^320 мс до сервера/);
  });
});

describe('the round-trip trace', () => {
  it('has nothing to draw without samples', () => {
    expect(tracePaths([])).toEqual({ lines: [], peak: null });
  });

  it('draws 20 samples in the last third of the box, against a ceiling of at least 60 ms', () => {
    const trace = tracePaths(Array.from({ length: 20 }, () => 30));
    expect(trace.lines).toHaveLength(1);
    const xs = trace.lines[0].split(' ').map((point) => Number(point.split(',')[0]));
    expect(Math.min(...xs)).toBe(40);
    expect(Math.max(...xs)).toBe(59);
    expect(trace.lines[0].split(' ')[0]).toBe('40,50');
  });

  it('breaks at gaps, and a lone sample gets a second point beside it', () => {
    const trace = tracePaths([...Array.from({ length: 57 }, () => 100), null, 200, null]);
    expect(trace.peak).toBe(200);
    expect(trace.lines).toHaveLength(2);
    expect(trace.lines[1]).toBe('58,0 58.6,0');
    expect(trace.lines[0].split(' ')[0]).toBe('0,50');
  });
});

describe('the figures and the support text', () => {
  it('writes the numbers, or says they are still coming', () => {
    expect(numbers({ rtt: null, rttTrace: [], concealPct: null })).toEqual({ mean: '—', last: 'замеряем', concealed: '—' });
    expect(numbers({ rtt: 41, rttTrace: [40, null, 43], concealPct: 1.5 })).toEqual({ mean: '42 мс', last: '41 мс', concealed: '1,5 %' });
  });

  it.each<[string | null, string]>([
    [null, 'ещё не выбран'],
    ['host/udp', 'напрямую'],
    ['relay/udp', 'через сервер'],
    ['srflx/tcp', 'в обход'],
  ])('names the route of %s as "%s"', (transport, words) => {
    expect(routeWords(transport)).toBe(words);
  });

  it('tells the join only when it took more than 3 s', () => {
    expect(joinWords(2500, [{ name: 'грант', ms: 2500 }])).toBeNull();
    expect(joinWords(4200, [{ name: 'грант', ms: 1200 }, { name: 'комната', ms: 3000 }])).toBe('4,2 с: грант 1,2 с, комната 3 с');
  });

  it('copies the verdict, the pings, the losses, the transport, the buffer and the path pieces', () => {
    const text = supportText({ ...steady, rtt: 320, rttTrace: [300, 340], concealPct: null, pathDetail: 'Регион: msk\nзвук: opus · кадр 20 мс', bufferMs: 80, bufferNeedMs: 60, joinMs: null, joinPhases: [] });
    expect(text.split('\n')).toEqual([
      'QUORIN · качество связи',
      'Приговор: Большая задержка',
      'Последний пинг: 320 мс · средний: 320 мс · пик за минуту: 340 мс',
      'Потери на слух: —',
      'Транспорт: host/udp',
      'Буфер приёма: 80 мс',
      'Регион: msk',
      'звук: opus · кадр 20 мс',
    ]);
  });
});
