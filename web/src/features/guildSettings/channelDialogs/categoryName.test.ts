import { describe, expect, it } from 'vitest';
import { categoryNameSave, INVALID_NAME, RENAMED_MEANWHILE } from './categoryName';

describe('saving a category name', () => {
  it.each([
    ['   ', 'Раздел', { refusal: INVALID_NAME }],
    ['x'.repeat(65), 'Раздел', { refusal: INVALID_NAME }],
    ['  Новое   имя ', 'Раздел', { send: 'Новое имя' }],
    [' Раздел ', 'Раздел', null],
    ['Новое', 'Чужое', { refusal: RENAMED_MEANWHILE }],
    ['Чужое', 'Чужое', { send: 'Чужое' }],
  ])('draft %j with the store at %j', (draft, current, outcome) => expect(categoryNameSave('Раздел', draft, current)).toEqual(outcome));
});
