import { describe, expect, it } from 'vitest';
import { backgroundText, parseBackground, sameBackground, type CamBackground } from './camBackground';

describe('the stored camera background', () => {
  it.each<[string, CamBackground]>([
    ['нет', { вид: 'нет' }],
    ['размытие', { вид: 'размытие', сила: 'сильное' }],
    ['размытие:лёгкое', { вид: 'размытие', сила: 'лёгкое' }],
    ['ореол', { вид: 'набор', id: 'ореол' }],
    ['фото:tokyo', { вид: 'фото', id: 'tokyo' }],
    ['свой:3f2c-aa_1', { вид: 'свой', id: '3f2c-aa_1' }],
  ])('reads and writes %s', (text, background) => {
    expect(parseBackground(text)).toEqual(background);
    expect(backgroundText(background)).toBe(text);
  });

  it.each(['', 'размытие:сильное?', 'фото:mars', 'свой:', `свой:${'a'.repeat(81)}`, 'свой:../x', 'закат', null])('takes %j for no background', (text) => {
    expect(parseBackground(text)).toBeNull();
  });

  it('compares kind and id, and a blur by its strength', () => {
    expect(sameBackground({ вид: 'размытие', сила: 'лёгкое' }, { вид: 'размытие', сила: 'сильное' })).toBe(false);
    expect(sameBackground({ вид: 'фото', id: 'bmw' }, { вид: 'фото', id: 'bmw' })).toBe(true);
    expect(sameBackground({ вид: 'фото', id: 'bmw' }, { вид: 'свой', id: 'bmw' })).toBe(false);
  });
});
