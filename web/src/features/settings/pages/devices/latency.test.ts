import { describe, expect, it } from 'vitest';
import { denoiserHints, latencyView } from './latency';

describe('the latency panel', () => {
  const rnnoise = [
    { kind: 'path' as const, label: 'шумодав и гейт обычным путём', ms: 51 },
    { kind: 'model' as const, label: 'новая модель RNNoise: ещё 10 мс упреждения (оценка)', ms: 10, оценка: true as const },
  ];
  it.each([
    ['a forecast with an estimate', rnnoise, false, { title: 'Задержка, которую добавим в разговоре', total: '≈61 мс', subtitle: 'Прогноз по вашим настройкам. В звонке здесь будет настоящая задержка.' }],
    ['a call without estimates', [rnnoise[0]], true, { title: 'Задержка, которую добавляем мы', total: '51 мс', subtitle: 'Без учёта сети — её видно в подсказке звонка.' }],
    ['nothing outside a call', [], false, { total: '0 мс', subtitle: 'Обработки нет — микрофон пойдёт к собеседнику напрямую.', stages: [{ kind: 'path', label: 'напрямую, без обработки', ms: 0 }] }],
    ['nothing in a call', [], true, { subtitle: 'Микрофон идёт к собеседнику напрямую.' }],
  ])('%s', (_name, stages, inCall, expected) => {
    expect(latencyView({ stages }, inCall)).toMatchObject(expected);
  });

  it.each([
    [{ rnnoiseMs: 21, deepFilterMs: 7 }, true, true, { off: '0 мс', browser: '0 мс', rnnoise: '+21 мс', deepfilter: '+7 мс · 40 МБ' }],
    [{ rnnoiseMs: 10, deepFilterMs: 0 }, false, true, { rnnoise: '+10 мс', deepfilter: 'почти даром' }],
    [{ rnnoiseMs: 10, deepFilterMs: 0 }, true, false, { rnnoise: '+10 мс', deepfilter: 'нет в этой сборке' }],
  ])('prices the suppressors %#', (model, toFetch, inBuild, expected) => {
    expect(denoiserHints(model, toFetch, inBuild)).toMatchObject(expected);
  });
});
