import { describe, expect, it } from 'vitest';
import { deepFilterLine, type DeepFilterFacts } from './deepFilterLine';

const NBSP = '\u00a0';
const facts = (change: Partial<DeepFilterFacts>): DeepFilterFacts => ({ model: { вид: 'нет' }, cached: false, inCall: false, running: null, micRefusal: null, inBuild: true, ...change });
const plain = (text: string | undefined) => text?.replaceAll(NBSP, ' ');

describe('the DeepFilterNet line', () => {
  it.each<[string, Partial<DeepFilterFacts>, string | null, string | null]>([
    ['unknown cache says nothing yet', { cached: null }, null, null],
    ['cached but not loaded', { cached: true }, 'Модель готова и включится при входе в звонок.', null],
    ['not downloaded, before a call', {}, 'Модель ещё не скачана (около 40 МБ). В звонке она скачается в фоне, а до тех пор работает RNNoise.', 'Скачать сейчас'],
    ['not downloaded, in a call', { inCall: true }, 'Модель ещё не скачана (около 40 МБ). Пока работает RNNoise.', 'Скачать сейчас'],
    ['loading from the device', { model: { вид: 'грузится', доля: 0.3 }, cached: true }, 'Модель загружается с устройства.', 'Отменить'],
    ['downloading before a call', { model: { вид: 'грузится', доля: 0.426 } }, 'Скачиваем модель: 43 %.', 'Отменить'],
    ['downloading while RNNoise runs', { model: { вид: 'грузится', доля: 0.5 }, inCall: true, running: 'rnnoise' }, 'Скачиваем модель: 50 %. Пока работает RNNoise, модель включится сама в паузе речи.', 'Отменить'],
    ['ready before a call', { model: { вид: 'готово' } }, 'Модель готова и включится при входе в звонок.', null],
    ['ready and running', { model: { вид: 'готово' }, inCall: true, running: 'deepfilter' }, 'Модель готова и работает.', null],
    ['ready, RNNoise still runs', { model: { вид: 'готово' }, inCall: true, running: 'rnnoise' }, 'Модель готова и включится в ближайшей паузе речи.', null],
    ['ready, nothing runs', { model: { вид: 'готово' }, inCall: true }, 'Модель готова.', null],
    ['refused by the microphone', { model: { вид: 'готово' }, inCall: true, running: 'rnnoise', micRefusal: 'нет памяти' }, 'DeepFilterNet не запустился на этом микрофоне: нет памяти. Пока работает RNNoise.', 'Повторить'],
    ['failed to download', { model: { вид: 'отказ', где: 'загрузка', причина: 'нет сети' } }, 'DeepFilterNet не скачался: нет сети. В звонке будет работать RNNoise.', 'Повторить'],
    ['failed to start in a call', { model: { вид: 'отказ', где: 'запуск', причина: 'старый браузер' }, inCall: true }, 'DeepFilterNet не запустился: старый браузер. Пока работает RNNoise.', 'Повторить'],
    ['not in this build, before a call', { inBuild: false }, 'DeepFilterNet не входит в эту сборку. В звонке будет работать RNNoise.', null],
    ['not in this build, after the fetch failed', { inBuild: false, model: { вид: 'отказ', где: 'загрузка', причина: 'модель не входит в эту сборку' }, inCall: true }, 'DeepFilterNet не входит в эту сборку. Работает RNNoise.', null],
  ])('%s', (_name, change, text, action) => {
    const view = deepFilterLine(facts(change));
    expect(plain(view?.text) ?? null).toBe(text);
    expect(view?.action ?? null).toBe(action);
  });

  it('only failures warn, only a download shows its bar, and short words keep to the next word', () => {
    expect(deepFilterLine(facts({ model: { вид: 'отказ', где: 'запуск', причина: 'x' } }))?.warn).toBe(true);
    expect(deepFilterLine(facts({}))?.warn).toBe(false);
    expect(deepFilterLine(facts({ model: { вид: 'грузится', доля: 0.25 } }))?.progress).toBe(25);
    expect(deepFilterLine(facts({ model: { вид: 'грузится', доля: 0.25 }, cached: true }))?.progress).toBeNull();
    expect(deepFilterLine(facts({}))?.text).toContain(`В${NBSP}звонке`);
    expect(deepFilterLine(facts({}))?.text).toContain(`а${NBSP}до тех пор`);
  });
});
