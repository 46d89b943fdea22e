import { describe, expect, it } from 'vitest';
import { cardPlace, denoiseCard, shortPathCard } from './voiceCards';

const mic = { denoiser: 'rnnoise' as const, gateOn: true, micBoost: 1, running: null, busy: false };

describe('the noise suppression card', () => {
  it.each([
    ['our suppressor on the graph', mic, 'graph', { state: 'Включено', detail: 'RNNoise', cost: 'Добавляет 21 мс к задержке голоса.', foot: 'Нажмите, чтобы выключить' }],
    ['DeepFilterNet is an estimate', { ...mic, denoiser: 'deepfilter' as const }, 'graph', { detail: 'DeepFilterNet', cost: 'Добавляет около 7 мс к задержке голоса (оценка).' }],
    ['another engine runs than chosen', { ...mic, denoiser: 'deepfilter' as const, running: 'rnnoise' }, 'box', { detail: 'RNNoise вместо DeepFilterNet' }],
    ['no processing path adds nothing', mic, 'none', { cost: 'Задержки почти не добавляет.' }],
    ['the browser suppresses', { ...mic, denoiser: 'browser' as const }, 'graph', { state: 'Выключено', detail: 'браузерное подавление', text: 'Фон приглушает только встроенное подавление браузера.', cost: null, foot: 'Нажмите, чтобы включить' }],
    ['nothing suppresses', { ...mic, denoiser: 'off' as const }, 'graph', { detail: 'подавления нет', text: 'Собеседники слышат всё, что слышит микрофон, вместе с фоном.', cost: null }],
    ['the chain rebuilds', { ...mic, busy: true }, 'graph', { foot: 'Перестраиваем микрофон…' }],
  ] as const)('%s', (_name, settings, path, expected) => {
    expect(denoiseCard(settings, path)).toMatchObject(expected);
  });

  it('the box path costs RNNoise its look-ahead only', () => {
    expect(denoiseCard(mic, 'box').cost).toBe('Добавляет 10 мс к задержке голоса.');
  });
});

describe('the short path card', () => {
  it.each([
    ['on', { state: 'Включён', сейчас: 'короткий', note: 'Обработка та же. Если путь откажет, звук сам вернётся на обычный.', foot: 'Нажмите, чтобы выключить' }],
    ['idle', { state: 'Не применяется', сейчас: 'обычный', note: 'Сейчас не работает на этом устройстве: звук идёт обычным путём, вас слышно.', foot: 'Нажмите, чтобы выключить' }],
    ['off', { state: 'Выключен', сейчас: 'обычный', foot: 'Нажмите, чтобы включить' }],
  ] as const)('%s', (state, expected) => {
    expect(shortPathCard(mic, state)).toMatchObject({ ...expected, обычный: 61, короткий: 22, text: 'Голос доходит до собеседников на 39 мс быстрее: обработка идёт в обход звукового движка браузера.' });
  });
});

describe('where a card goes', () => {
  const viewport = { width: 800, height: 600 };
  const card = { width: 280, height: 200 };
  const control = (left: number, top: number) => ({ left, top, width: 32, height: 32 });
  it.each([
    ['above its control, 10 px away', control(300, 400), [], { left: 176, top: 190 }],
    ['kept 10 px inside the left edge', control(0, 400), [], { left: 10, top: 190 }],
    ['kept 10 px inside the right edge', control(790, 400), [], { left: 510, top: 190 }],
    ['at the bottom without room above', control(300, 100), [], { left: 176, top: 390 }],
    ['at the bottom when a popover covers the spot above', control(300, 400), [{ left: 100, top: 100, width: 300, height: 200 }], { left: 176, top: 390 }],
    ['nowhere when both spots are covered', control(300, 400), [{ left: 0, top: 0, width: 800, height: 600 }], null],
  ])('%s', (_name, at, popovers, place) => {
    expect(cardPlace(at, card, viewport, popovers)).toEqual(place);
  });
});
