import { describe, expect, it } from 'vitest';
import { chatButtonWords, endReasonText, joinButtonText, whoIsHere } from './lobbyText';

describe('lobby texts', () => {
  it('a time-out that ran out says the way back is open; unknown and closing reasons say nothing', () => {
    expect(endReasonText('тайм-аут', true)).toBe('Вам выдали тайм-аут — звонок завершён.');
    expect(endReasonText('тайм-аут', false)).toBe('Тайм-аут снят — можно вернуться в канал.');
    expect(endReasonText('одни', false)).toBe('Вы долго были в канале одни — звонок завершён.');
    expect(endReasonText('канал-удалён', false)).toBeNull();
    expect(endReasonText('toString', false)).toBeNull();
    expect(endReasonText(null, false)).toBeNull();
  });

  it.each([
    [[], 'Сейчас в голосовом канале никого нет'],
    [['Вы'], 'Вы — сейчас в канале'],
    [['Вы', 'Аня'], 'Вы и Аня — сейчас в канале'],
    [['Вы', 'Аня', 'Боря', 'Вера'], 'Вы, Аня и ещё 2 — сейчас в канале'],
  ])('%j reads "%s"', (names, text) => {
    expect(whoIsHere(names)).toBe(text);
  });

  it.each([
    [{ joining: true, reason: 'связь', inside: true }, 'Подключение…'],
    [{ joining: false, reason: 'нет-сети', inside: true }, 'Подключиться снова'],
    [{ joining: false, reason: null, inside: true }, 'Перенести звонок сюда'],
    [{ joining: false, reason: 'другое-устройство', inside: false }, 'Перенести звонок сюда'],
    [{ joining: false, reason: 'одни', inside: false }, 'Присоединиться к голосовому каналу'],
  ])('join button for %j', (words, text) => {
    expect(joinButtonText(words)).toBe(text);
  });

  it('the chat button names a mention over unread, and hides the dot while open', () => {
    expect(chatButtonWords(true, 5, true)).toEqual({ label: 'Скрыть чат', tip: 'Скрыть чат', dot: null });
    expect(chatButtonWords(false, 5, true)).toEqual({ label: 'Открыть чат — вас упомянули', tip: 'Открыть чат', dot: 'упоминание' });
    expect(chatButtonWords(false, 3, false)).toEqual({ label: 'Открыть чат — непрочитанных: 3', tip: 'Открыть чат', dot: 'непрочитано' });
    expect(chatButtonWords(false, 0, false)).toEqual({ label: 'Открыть чат', tip: 'Открыть чат', dot: null });
  });
});
