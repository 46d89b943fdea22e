import { describe, expect, it } from 'vitest';
import { frameText, pathDetail, type HeardReceive, type PathFacts } from './pathDetail';

const nothing: PathFacts = {
  connectionLines: [],
  receives: [],
  send: null,
  tcpShare: null,
  heardLoss: null,
  codec: null,
  frameMs: null,
  dtx: false,
  micRate: null,
  inShell: false,
  packetLoss: null,
  tempo: null,
  bufferMs: null,
  peak: null,
};
const heard = (over: Partial<HeardReceive>): HeardReceive => ({ name: 'Аня', bufferMs: null, needMs: null, jitterMs: null, loss: null, concealment: null, ...over });

describe('pathDetail', () => {
  it.each<[string, Partial<PathFacts>, string | null]>([
    ['nothing known', {}, null],
    ['the connection lines first', { connectionLines: ['отправка: 40 мс · собрано: host/udp', 'приём: 42 мс'] }, 'отправка: 40 мс · собрано: host/udp\nприём: 42 мс'],
    [
      'a buffer line with every part',
      { receives: [heard({ bufferMs: 61.6, needMs: 40.2, jitterMs: 3.4, loss: 0.012, concealment: 0.034 })] },
      'буфер, Аня: 62 мс (сети нужно 40), дрожь прихода 3 мс, потери 1.2 %, замазка 3.4 %',
    ],
    ['a buffer line without need, name or concealment', { receives: [heard({ name: null, bufferMs: 80, concealment: 0 })] }, 'буфер, без имени: 80 мс'],
    ['a receive with nothing known', { receives: [heard({})] }, null],
    ['the send report', { send: { jitterMs: 5, loss: 0.02, rttMs: 31 } }, 'твоя отправка до сервера: дрожь 5 мс, потери 2 %, пинг 31 мс'],
    ['the TCP share', { tcpShare: 0.4 }, 'в обход: 40 % времени разговора'],
    ['heard loss below 0.05 %', { heardLoss: 0.0004 }, null],
    ['heard loss', { heardLoss: 0.0123 }, 'потери на слух в среднем: 1.2 %'],
    [
      'the sound line in the shell',
      { codec: 'red', frameMs: 19.6, dtx: true, micRate: { кбит: 31.7, цель: 32 }, inShell: true },
      'звук: opus+RED · кадр 20 мс · DTX разрешён · 32 кбит/с из 32 · приложение',
    ],
    ['the sound line without a target', { codec: 'opus', micRate: { кбит: 24.2, цель: null } }, 'звук: opus · 24 кбит/с'],
    ['packet loss', { packetLoss: 0.031 }, 'потери пакетов: 3.1 %'],
    ['tempo with one share too small', { tempo: { inserted: 0.021, removed: 0.0001 } }, 'подстройка темпа: растянуто 2.1 %'],
    ['tempo with both', { tempo: { inserted: 0.001, removed: 0.004 } }, 'подстройка темпа: растянуто 0.1 %, сжато 0.4 %'],
    ['a peak well above the buffer', { bufferMs: 60, peak: { bufferMs: 180, needMs: 90, name: 'Борис' } }, 'пик буфера за минуту: 180 мс (сети нужно было 90 мс) — Борис'],
    ['a peak under 120 ms', { bufferMs: 20, peak: { bufferMs: 110, needMs: null, name: 'Борис' } }, null],
    ['a peak less than 50 ms above the buffer', { bufferMs: 140, peak: { bufferMs: 185, needMs: null, name: 'Борис' } }, null],
  ])('%s', (_name, facts, text) => {
    expect(pathDetail({ ...nothing, ...facts })).toBe(text);
  });

  it('names the largest buffer and the worst heard among several, largest buffers first and at most 8', () => {
    const receives = Array.from({ length: 10 }, (_, index) => heard({ name: `п${index}`, bufferMs: 50 + index, concealment: index === 3 ? 0.05 : 0 }));
    const lines = pathDetail({ ...nothing, receives })?.split('\n') ?? [];
    expect(lines.slice(0, 4)).toEqual(['буфер больше всего у: п9', 'хуже всего слышно: п3', 'буфер, п9: 59 мс', 'буфер, п8: 58 мс']);
    expect(lines.filter((line) => line.startsWith('буфер, '))).toHaveLength(8);
  });

  it('names nobody as worst heard when nobody conceals', () => {
    expect(pathDetail({ ...nothing, receives: [heard({ name: 'а', bufferMs: 40 }), heard({ name: 'б', bufferMs: 30 })] })?.split('\n')[1]).toBe('буфер, а: 40 мс');
  });

  it.each([
    [2.4, '2.5'],
    [3.9, '5'],
    [10.1, '10'],
    [60.3, '60'],
  ])('a frame of %s ms reads %s', (frameMs, text) => {
    expect(frameText(frameMs)).toBe(text);
  });
});
