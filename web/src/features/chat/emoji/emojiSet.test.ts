import { describe, expect, it } from 'vitest';
import { findEmoji, loadEmojiSet } from './emojiSet';

describe('emoji set', () => {
  it('lays the data package out in the eight categories, without skin tones or tone parts', async () => {
    const set = await loadEmojiSet();
    expect(set.КАТЕГОРИИ.map((category) => [category.id, category.имя, category.знак])).toEqual([
      ['лица', 'Лица и жесты', '😀'],
      ['природа', 'Природа', '🌲'],
      ['еда', 'Еда', '🍕'],
      ['занятия', 'Занятия', '🎮'],
      ['места', 'Места и транспорт', '🚗'],
      ['вещи', 'Предметы', '💡'],
      ['знаки', 'Символы', '✅'],
      ['флаги', 'Флаги', '🏁'],
    ]);
    expect(set.ВСЕ).toEqual(set.КАТЕГОРИИ.flatMap((category) => category.записи));
    expect(set.КАТЕГОРИИ[0].записи[0]).toMatchObject({ e: '😀', n: 'grinning' });
    expect(set.КАТЕГОРИИ[7].записи.find((entry) => entry.e === '🇷🇺')?.k).toContain('россия');
    expect(set.ВСЕ.some((entry) => /[\u{1F3FB}-\u{1F3FF}]/u.test(entry.e))).toBe(false);
    expect(new Set(set.ВСЕ.map((entry) => entry.e)).size).toBe(set.ВСЕ.length);
  });

  it.each([
    { query: 'спасибо', has: '🙏' },
    { query: '  Сердце ', has: '❤️' },
    { query: 'pray', has: '🙏' },
    { query: 'smile', has: '😄' },
    { query: '🔥', has: '🔥' },
  ])('"$query" finds $has', async ({ query, has }) => {
    expect(findEmoji(await loadEmojiSet(), query).map((entry) => entry.e)).toContain(has);
  });

  it('an empty or unknown search finds nothing', async () => {
    const set = await loadEmojiSet();
    expect(findEmoji(set, '   ')).toEqual([]);
    expect(findEmoji(set, 'щщщщщ')).toEqual([]);
  });
});
