// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { lastMessageTime, previewLine } from './dmLines';
import { directAddTarget, friendsShown, type FriendEntry } from './friendLists';

const ME = '76561198000000001';
const message = (extra: Record<string, unknown> = {}) => ({ content: 'привет **всем**', authorId: '76561198000000002', authorName: 'Борис Петров', createdAt: '2026-12-16T08:00:00Z', ...extra });

describe('conversation row texts', () => {
  const now = new Date(2026, 11, 16, 12, 0);
  it.each([
    [new Date(2026, 11, 16, 9, 5), '09:05'],
    [new Date(2026, 11, 15, 23, 0), 'Вчера'],
    [new Date(2026, 11, 12, 10, 0), 'Сб'],
    [new Date(2026, 2, 3, 10, 0), '3 мар.'],
    [new Date(2025, 2, 3, 10, 0), '03.03.25'],
  ])('a message of %s reads %s', (at, label) => {
    expect(lastMessageTime(at.toISOString(), now)?.label).toBe(label);
  });

  it.each([
    [message(), false, 'Борис: привет всем'],
    [message({ authorId: ME }), false, 'Вы: привет всем'],
    [message({ deleted: true }), false, 'Борис: Сообщение удалено'],
    [message({ kind: 'poll', pollQuestion: 'Куда идём?' }), false, 'Борис: Опрос: Куда идём?'],
    [message({ content: '', attachmentKind: 'image' }), false, 'Борис: Изображение'],
    [message({ content: '', sticker: 'Кот' }), false, 'Борис: Стикер «Кот»'],
    [message({ kind: 'member:join' }), false, null],
    [message(), true, 'Вы игнорируете этого пользователя'],
  ])('preview %#', (last, ignored, line) => {
    expect(previewLine(last, ME, ignored)).toBe(line);
  });
});

describe('friends page lists', () => {
  const entry = (id: string, name: string, status: FriendEntry['status']): FriendEntry => ({ id, name, account: name, status, raw: {} });
  const list = [entry('1', 'Яна', 'online'), entry('2', 'Аня', 'offline'), entry('3', 'Боря', 'idle'), entry('4', 'Вера', 'online')];
  it('orders by presence then name, keeps only the connected on "В сети", and filters by name', () => {
    expect(friendsShown(list, 'all', '').map((e) => e.name)).toEqual(['Вера', 'Яна', 'Боря', 'Аня']);
    expect(friendsShown(list, 'online', '').map((e) => e.name)).toEqual(['Вера', 'Яна', 'Боря']);
    expect(friendsShown(list, 'all', 'НА').map((e) => e.name)).toEqual(['Яна']);
  });

  it('adds a 17-digit id or a Steam profile link directly, and searches anything else', () => {
    expect(directAddTarget(' 76561198000000009 ')).toEqual({ kind: 'id', value: '76561198000000009' });
    expect(directAddTarget('https://steamcommunity.com/id/vera')).toEqual({ kind: 'link', value: 'https://steamcommunity.com/id/vera' });
    expect(directAddTarget('https://example.com/id/vera')).toBeNull();
    expect(directAddTarget('7656119800000000')).toBeNull();
  });
});
