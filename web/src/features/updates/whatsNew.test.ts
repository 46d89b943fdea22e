import { describe, expect, it } from 'vitest';
import { notesBlocks, releaseDate } from './notesLayout';
import { RUNNING_RELEASE } from './releaseRecord';
import { SEEN_VERSION_KEY, takeAppliedFrom } from './seenVersion';

declare const __QUORIN_VERSION__: string;

function memoryStorage(initial: string | null): Storage {
  const values = new Map<string, string>(initial === null ? [] : [[SEEN_VERSION_KEY, initial]]);
  return {
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
  } as Storage;
}

describe('release notes layout', () => {
  it.each([
    ['one paragraph', 'Быстрее.\nНадёжнее.', [{ kind: 'paragraph', text: 'Быстрее.\nНадёжнее.' }]],
    ['paragraphs at blank lines', 'Первое.\n\n  \nВторое.', [{ kind: 'paragraph', text: 'Первое.' }, { kind: 'paragraph', text: 'Второе.' }]],
    ['every bullet kind', 'Итоги:\n\n- один\n* два\n• три', [{ kind: 'paragraph', text: 'Итоги:' }, { kind: 'list', items: ['один', 'два', 'три'] }]],
    ['a paragraph with one plain line stays text', '- один\nдва', [{ kind: 'paragraph', text: '- один\nдва' }]],
    ['a dash without a space is no bullet', '-один', [{ kind: 'paragraph', text: '-один' }]],
    ['windows line ends', '- один\r\n\r\nтекст', [{ kind: 'list', items: ['один'] }, { kind: 'paragraph', text: 'текст' }]],
    ['nothing but blanks', ' \n\n ', []],
  ])('%s', (_, text, blocks) => {
    expect(notesBlocks(text)).toEqual(blocks);
  });

  it('writes the release date in Russian, read in UTC', () => {
    expect(releaseDate('2026-12-17')).toMatch(/^17 декабря 2026/);
    expect(releaseDate('2026-12-31T23:30:00Z')).toMatch(/^31 декабря 2026/);
    expect(releaseDate('потом')).toBeNull();
  });
});

describe('the version seen last', () => {
  it.each([
    ['first start', null, null],
    ['an empty record', '', null],
    ['the same version again', '0.8.52', null],
    ['an older version', '0.8.51', '0.8.51'],
  ])('%s', (_, stored, applied) => {
    const storage = memoryStorage(stored);
    expect(takeAppliedFrom(storage, '0.8.52')).toBe(applied);
    expect(storage.getItem(SEEN_VERSION_KEY)).toBe('0.8.52');
  });

  it('shows nothing when the store refuses access', () => {
    const refusing = { getItem: () => { throw new Error('denied'); }, setItem: () => undefined } as unknown as Storage;
    expect(takeAppliedFrom(refusing, '0.8.52')).toBeNull();
  });

  it('carries the record of the version being built', () => {
    expect(RUNNING_RELEASE.version).toBe(__QUORIN_VERSION__);
    expect(RUNNING_RELEASE.items.length).toBeGreaterThan(0);
  });
});
