import { describe, expect, it } from 'vitest';
import { knownRefusal } from './supportOperation';
import { readTicketPage } from './supportWire';

const ticket = (id: string) => ({ id, category: 'bug', subject: 'Микрофон', status: 'open', unread: false, createdAt: '2026-01-01T10:00:00Z', updatedAt: '2026-01-01T10:00:00Z', lastMessageAt: '2026-01-01T10:00:00Z' });

describe('support pages', () => {
  it.each([
    ['more without a cursor', { строки: [ticket('a')], ещё: true, курсор: null }, null],
    ['a cursor without more', { строки: [ticket('a')], ещё: false, курсор: 'c2' }, null],
    ['51 rows', { строки: Array.from({ length: 51 }, (_, n) => ticket(`t${n}`)), ещё: false, курсор: null }, null],
    ['a repeated id', { строки: [ticket('a'), ticket('a')], ещё: false, курсор: null }, null],
    ['the cursor that was sent', { строки: [ticket('a')], ещё: true, курсор: 'c1' }, null],
    ['an empty page that promises more', { строки: [], ещё: true, курсор: 'c2' }, null],
    ['a plain list', [ticket('a')], { rows: 1, cursor: null }],
    ['a next page', { строки: [ticket('a')], ещё: true, курсор: 'c2' }, { rows: 1, cursor: 'c2' }],
  ])('%s', (_, body, expected) => {
    const page = readTicketPage(body, 'c1');
    expect(page && { rows: page.rows.length, cursor: page.cursor }).toEqual(expected);
  });
});

describe('support refusals that prove nothing happened', () => {
  const outcome = (status: number, error: string, extra: Record<string, unknown> = {}) => ({ status, отказ: { error, ...extra } });
  it.each([
    ['create', outcome(429, 'too many open tickets'), true],
    ['reply', outcome(429, 'too many open tickets'), false],
    ['reply', outcome(409, 'ticket closed'), true],
    ['reply', outcome(409, 'other'), false],
    ['close', outcome(409, 'message limit'), false],
    ['reply', outcome(404, 'not found'), true],
    ['create', outcome(404, 'not found'), false],
    ['create', outcome(400, 'invalid'), true],
    ['reply', outcome(429, 'too-fast', { retryAfterMs: 2000 }), true],
    ['reply', outcome(429, 'too-fast'), false],
    ['close', outcome(500, 'internal'), false],
  ] as const)('%s answered %j is known: %s', (kind, answer, known) => expect(knownRefusal(kind, answer)).toBe(known));
});
