import { describe, expect, it } from 'vitest';
import { buttonLabel, listPlacement, renderedRange, typeAhead, windowed, type SelectOption } from './selectModel';

const opts = (...labels: string[]): SelectOption[] => labels.map((label, index) => ({ value: String(index), label }));
const numbered = (count: number) => opts(...Array.from({ length: count }, (_, index) => `Пункт ${index}`));

describe('select model', () => {
  it.each([
    ['a placeholder option shows its label for an unknown value', [{ value: '', label: 'Никто', disabled: true }, ...opts('А', 'Б')], 'x', 'Никто'],
    ['without a placeholder the first option counts as chosen', opts('А', 'Б'), 'x', 'А'],
    ['the chosen option shows its label', opts('А', 'Б'), '1', 'Б'],
    ['no options show the placeholder text', [], '', 'Выбрать…'],
  ])('%s', (_, options, value, label) => {
    expect(buttonLabel(options, value, 'Выбрать…')).toBe(label);
  });

  it('type-ahead goes to the next enabled option after the cursor, past a leading "#" or "@"', () => {
    const options: SelectOption[] = [...opts('#общий', 'Музыка', '@модераторы', '#мемы'), { value: 'x', label: 'Мир', disabled: true }];
    expect(typeAhead(options, 0, 'м')).toBe(1);
    expect(typeAhead(options, 1, 'М')).toBe(2);
    expect(typeAhead(options, 3, 'м')).toBe(1);
    expect(typeAhead(options, 1, 'о')).toBe(0);
    expect(typeAhead(options, 0, 'я')).toBe(-1);
  });

  it('more than 60 plain options are windowed; grouped or wrapping lists never are', () => {
    expect(windowed(numbered(61), false)).toBe(true);
    expect(windowed(numbered(60), false)).toBe(false);
    expect(windowed(numbered(61), true)).toBe(false);
    expect(windowed([{ группа: 'Все', пункты: numbered(61) }], false)).toBe(false);
  });

  it('the rendered range runs six rows past what is seen', () => {
    expect(renderedRange(0, 240, 100, 38)).toEqual({ from: 0, to: 12 });
    expect(renderedRange(38 * 50, 240, 100, 38)).toEqual({ from: 44, to: 62 });
    expect(renderedRange(38 * 95, 240, 100, 38)).toEqual({ from: 89, to: 99 });
  });

  it.each([
    ['opens below with room', { left: 100, top: 100, width: 160, height: 40 }, { left: 100, top: 146, width: 200, maxHeight: 240, above: false }],
    ['opens upwards with 200 px below and 500 px above', { left: 100, top: 500, width: 160, height: 40 }, { left: 100, top: 254, width: 200, maxHeight: 240, above: true }],
    ['a wide list right of the centre aligns to the button’s right edge', { left: 900, top: 100, width: 160, height: 40 }, { left: 860, top: 146, width: 200, maxHeight: 240, above: false }],
    ['keeps 8 px inside the window', { left: 2, top: 100, width: 100, height: 40 }, { left: 8, top: 146, width: 200, maxHeight: 240, above: false }],
  ])('%s', (_, button, place) => {
    expect(listPlacement(button, { width: 1200, height: 740 }, { width: 120, height: 400 }, false)).toMatchObject(place);
  });

  it('the list takes its content width within bounds, exactly the minimum on touch', () => {
    const button = { left: 10, top: 10, width: 240, height: 40 };
    expect(listPlacement(button, { width: 1200, height: 800 }, { width: 900, height: 100 }, false).width).toBe(480);
    expect(listPlacement(button, { width: 360, height: 800 }, { width: 900, height: 100 }, false).width).toBe(344);
    expect(listPlacement(button, { width: 1200, height: 800 }, { width: 900, height: 100 }, true).width).toBe(240);
    expect(listPlacement(button, { width: 1200, height: 800 }, { width: 300, height: 100 }, false)).toMatchObject({ width: 300, top: 56 });
    // 160 px below, 100 above: it stays below, no taller than the free space less 12.
    expect(listPlacement({ left: 10, top: 100, width: 240, height: 40 }, { width: 1200, height: 300 }, { width: 300, height: 400 }, false)).toMatchObject({ above: false, maxHeight: 142 });
  });
});
