import { describe, expect, it } from 'vitest';
import { micStages, shortPathSavingMs, suppressorCostMs } from '../../store/voice';
import { barQuality, callDuration, denoiseLabel, regionFallbackText, shortPathState, stateLine, viewersWords } from './voiceBarText';
import { callStatusWords } from './callQuality';

describe('voice bar state line', () => {
  const base = { connecting: false, reconnecting: false, quality: 'excellent' as const, transport: 'host/udp' };
  it.each([
    [{ reconnecting: true, connecting: true }, 'Переподключение…', 'poor'],
    [{ connecting: true }, 'Подключение…', 'wait'],
    [{ quality: 'lost' as const }, 'Связь потеряна', 'poor'],
    [{ quality: 'poor' as const, transport: 'relay/tcp' }, 'Слабое соединение', 'poor'],
    [{ transport: 'relay/tcp' }, 'Голос идёт в обход', 'great'],
    [{ quality: 'good' as const, transport: 'relay/udp' }, 'Голос через сервер', 'good'],
    [{ quality: 'unknown' as const, transport: null }, 'Голос подключён', 'measuring'],
  ])('%j reads %s', (extra, line, level) => {
    expect(stateLine({ ...base, ...extra })).toBe(line);
    expect(barQuality({ ...base, ...extra })).toBe(level);
  });
});

describe('noise suppression and the short path', () => {
  it.each([
    ['deepfilter', 'rnnoise', 'Шумодав включён: наш (RNNoise вместо DeepFilterNet)'],
    ['deepfilter', 'deepfilter', 'Шумодав включён: наш (DeepFilterNet)'],
    ['rnnoise', null, 'Шумодав включён: наш (RNNoise)'],
    ['browser', null, 'Шумодав выключен — работает подавление браузера'],
    ['off', null, 'Шумодав выключен — обработки нет'],
  ] as const)('chosen %s running %s: %s', (chosen, running, label) => {
    expect(denoiseLabel(chosen, running)).toBe(label);
  });

  const settings = { denoiser: 'off' as const, gateOn: false, micBoost: 1, shortMicPath: true, micPath: 'box' };
  it.each([
    ['nothing processes the microphone', settings, true, null],
    ['a boost of 1.01 is no processing', { ...settings, micBoost: 1.01 }, true, null],
    ['no box path here', { ...settings, gateOn: true }, false, null],
    ['gate on the box', { ...settings, gateOn: true }, true, 'on'],
    ['chosen but on the graph', { ...settings, denoiser: 'rnnoise' as const, micPath: 'graph' }, true, 'idle'],
    ['not chosen', { ...settings, micBoost: 1.5, shortMicPath: false }, true, 'off'],
  ])('plate: %s', (_name, value, boxPossible, state) => {
    expect(shortPathState(value, boxPossible)).toBe(state);
  });

  it('estimates each path and what the suppressor and the short path change', () => {
    const rnnoise = { denoiser: 'rnnoise' as const, gateOn: true, micBoost: 1.5 };
    expect(micStages('box', rnnoise).map((stage) => stage.label)).toEqual(['шумодав и гейт и усиление коротким путём', 'новая модель RNNoise: ещё 10 мс упреждения (оценка)']);
    expect(micStages('graph', { denoiser: 'browser', gateOn: true, micBoost: 1 })).toEqual([{ kind: 'path', label: 'шумовой гейт обычным путём', ms: 40 }]);
    expect(suppressorCostMs('graph', rnnoise)).toBe(21);
    expect(suppressorCostMs('graph', { ...rnnoise, denoiser: 'deepfilter' })).toBe(7);
    expect(shortPathSavingMs(rnnoise)).toBe(39);
  });
});

describe('region fallback', () => {
  const connection = { region: 'fi', generation: '11111111-1111-4111-8111-111111111111', revision: '7' };
  it.each([
    ['this connection', { reason: 'manual-unavailable', current: connection }, 'Выбранный регион недоступен — используется запасной регион: Финляндия. Можно продолжать разговор.'],
    ['an older generation', { reason: 'manual-unavailable', current: { ...connection, generation: '22222222-2222-4222-8222-222222222222' } }, null],
    ['an older revision', { reason: 'manual-unavailable', current: { ...connection, revision: '6' } }, null],
    ['another reason', { reason: 'auto', current: connection }, null],
    ['a malformed reply', { reason: 'manual-unavailable', current: { region: 5 } }, null],
    ['no reply body', null, null],
  ])('%s', (_name, reply, text) => {
    expect(regionFallbackText(reply, connection)).toBe(text);
  });
});

describe('call timer', () => {
  it.each([
    [59_999, '00:59', 'в голосе меньше минуты'],
    [61_000, '01:01', 'в голосе уже 1 мин.'],
    [3_600_000 + 62_000, '1:01:02', 'в голосе уже 1 ч.'],
    [-5, '00:00', 'в голосе меньше минуты'],
  ])('%i ms: %s', (ms, shown, spoken) => {
    expect(callDuration(ms)).toEqual({ shown, spoken });
  });
});

describe('the words around the call', () => {
  it.each([
    [['Вера', 'Гоша'], true, 'Смотрят вашу демонстрацию: 2 — Вера, Гоша', 'Смотрят: Вера, Гоша'],
    [['1', '2', '3', '4', '5', '6', '7', '8'], false, 'Смотрят демонстрацию: 8 — 1, 2, 3, 4, 5, 6 и ещё 2', 'Смотрят: 1, 2, 3, 4, 5, 6 и ещё 2'],
  ])('viewers %j (own %s)', (names, own, label, tip) => {
    expect(viewersWords(names, own)).toEqual({ label, tip });
  });

  it.each([
    [{ reconnecting: true, connecting: true, quality: 'excellent', rtt: 40 }, 'Переподключаемся'],
    [{ reconnecting: false, connecting: true, quality: 'excellent', rtt: null }, 'Подключаемся'],
    [{ reconnecting: false, connecting: false, quality: 'excellent', rtt: 42 }, 'Связь отличная, 42 мс'],
    [{ reconnecting: false, connecting: false, quality: 'good', rtt: null }, 'Связь хорошая'],
    [{ reconnecting: false, connecting: false, quality: 'unknown', rtt: null }, 'Замеряем'],
    [{ reconnecting: false, connecting: false, quality: 'unknown', rtt: 35 }, 'Связь отличная, 35 мс'],
    [{ reconnecting: false, connecting: false, quality: 'lost', rtt: 300 }, 'Связь потеряна, 300 мс'],
  ] as const)('status words of %j', (input, words) => {
    expect(callStatusWords(input)).toBe(words);
  });
});
