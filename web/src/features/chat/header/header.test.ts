// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { bellLabel } from './ChatHeaderActions';

describe('the bell', () => {
  it.each([
    [{ muted: true, quiet: true, conversation: 'group' as const }, 'Группа заглушена'],
    [{ muted: true, quiet: true, conversation: 'dm' as const }, 'Переписка заглушена'],
    [{ muted: true, quiet: true, conversation: null }, 'Канал заглушён'],
    // A server whose level is "Ничего" makes its channels quiet without a mute of their own.
    [{ muted: false, quiet: true, conversation: null }, 'Сервер заглушён'],
    [{ muted: false, quiet: false, conversation: null }, 'Параметры уведомлений'],
  ])('%j', (input, label) => expect(bellLabel(input)).toBe(label));
});
