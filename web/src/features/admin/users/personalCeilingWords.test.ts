// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { historyText, saveFailureText, savedText, typedRefusal, valueText } from './personalCeilingWords';

const KEY = 'символов в сообщении';
const outcome = (status: number, отказ: Record<string, unknown> | null = null) => ({ status, отказ, ждатьМс: 0 });

describe('the personal ceilings of the user card', () => {
  it.each([
    [{ ключ: KEY, ступень: 4000, итог: 4000, верх: 8000 }, '4000 по ступени'],
    [{ ключ: KEY, ступень: 4000, итог: 500, верх: 8000, личное: { значение: 500, кто: '1', когда: 'x', причина: 'флуд' } }, '500 лично · ступень 4000 · вниз'],
    [{ ключ: KEY, ступень: 4000, итог: 6000, верх: 8000, личное: { значение: 6000, кто: '1', когда: 'x', причина: 'флуд' } }, '6000 лично · ступень 4000 · вверх'],
  ])('a row %j reads %j', (row, text) => {
    expect(valueText(row)).toBe(text);
  });

  it.each([
    [KEY, '', 'флуд', null],
    [KEY, '500', '', 'Напишите причину'],
    [KEY, '0', 'флуд', 'значение должно быть целым и больше нуля, а не «0»'],
    ['эмодзи на сервер', '5', 'флуд', '«эмодзи на сервер» — потолок сервера, а не человека: его задаёт ступень сервера'],
    [KEY, '500', 'флуд', null],
  ])('typing %j = %j with the reason %j is refused with %j', (key, typed, reason, refusal) => {
    expect(typedRefusal(key, typed, reason)).toBe(refusal);
  });

  it.each([
    [outcome(404, { error: 'gone' }), 'Такого человека больше нет — аккаунт стёрт.'],
    [outcome(404), 'Права оператора сняты или сеанс закончился — ничего не изменилось.'],
    [outcome(400, { error: 'invalid', message: 'выше 8000 нельзя' }), 'выше 8000 нельзя'],
    [outcome(400, { error: 'invalid' }), 'Не получилось. Проверьте число и причину.'],
  ])('a refused save %j reads %j', (answer, text) => {
    expect(saveFailureText(answer)).toBe(text);
  });

  it.each([0, 429, 502])('a save that got no verdict (%i) says the limit stayed', (status) => {
    expect(saveFailureText(outcome(status))).toMatch(/\S Лимит не изменён\.$/);
  });

  it.each([
    [null, 'Лимит сохранён, но ответ сервера не разобрался — числа ниже перечитаны.'],
    [{ было: 500, стало: 500 }, 'Символов в сообщении: так уже стоит — менять нечего.'],
    [{ было: 500, стало: null }, 'Символов в сообщении: личное число снято, действует ступень.'],
    [{ было: null, стало: 500 }, 'Символов в сообщении: по ступени → 500.'],
  ])('a saved answer %j reads %j', (answer, text) => {
    expect(savedText(KEY, answer)).toBe(text);
  });

  it('a history entry names the ladder for a missing value', () => {
    expect(historyText({ ключ: KEY, было: null, стало: 500, причина: 'флуд' })).toBe(`${KEY}: по ступени → 500 — «флуд»`);
  });
});
