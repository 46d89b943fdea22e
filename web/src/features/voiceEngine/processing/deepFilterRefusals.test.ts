import { describe, expect, it } from 'vitest';
import { RefusalTeller, assetRefusalText, refusalText } from './deepFilterRefusals';

describe('DeepFilterNet refusals', () => {
  it.each([
    [{ reason: 'модель не встала', rnnoiseInstalled: false }, 'DeepFilterNet не запустился: модель не встала. Переходим на RNNoise.'],
    [{ reason: 'модель не встала', rnnoiseInstalled: true }, 'DeepFilterNet не запустился: модель не встала. Работает RNNoise.'],
    [{ reason: 'звук перестал идти посреди звонка', что: 'остановился', дальше: 'Переходим на RNNoise.', rnnoiseInstalled: true }, 'DeepFilterNet остановился: звук перестал идти посреди звонка. Переходим на RNNoise.'],
    [{ reason: 'частота 44100', отМикрофона: true, rnnoiseInstalled: true }, 'DeepFilterNet не запустился на этом микрофоне: частота 44100.'],
  ])('%o reads %s', (input, text) => {
    expect(refusalText(input)).toBe(text);
  });

  it.each([
    [{ где: 'загрузка', причина: 'сеть' }, 'DeepFilterNet не скачался: сеть. Пока работает RNNoise.'],
    [{ где: 'запуск', причина: 'отказ' }, 'DeepFilterNet не запустился: отказ. Пока работает RNNoise.'],
  ] as const)('a file refusal %o reads %s', (refusal, text) => {
    expect(assetRefusalText(refusal)).toBe(text);
  });

  it('tells a refusal once until it is forgotten', () => {
    const told: string[] = [];
    const teller = new RefusalTeller((t) => told.push(t));
    teller.refused('a');
    teller.refused('a');
    teller.forget();
    teller.refused('a');
    teller.refused('b');
    expect(told).toEqual(['a', 'a', 'b']);
  });

  it('tells a file refusal only when nothing was told since the last forget', () => {
    const told: string[] = [];
    const teller = new RefusalTeller((t) => told.push(t));
    teller.refused('a');
    teller.refusedOnce('b');
    teller.forget();
    teller.refusedOnce('b');
    teller.refusedOnce('c');
    expect(told).toEqual(['a', 'b']);
  });
});
