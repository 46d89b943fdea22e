import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { countText, chooseSort, FIRST_SORT, readMembersTablePage, tableView, type TableMember } from './membersTablePage';
import { createMembersTable } from './membersTable';

const row = (id: number, extra: Partial<TableMember> = {}): TableMember => ({
  steamId64: `7656119800000${String(id).padStart(4, '0')}`,
  name: `Имя ${id}`,
  nickname: null,
  role: 'member',
  roleIds: [],
  joinedAt: new Date(Date.UTC(2026, 0, id)).toISOString(),
  ...extra,
});
const answer = (body: unknown, status = 200): RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: null });

describe('members table pages', () => {
  it('lay a server look over rows: an empty avatar hides it', () => {
    const page = readMembersTablePage({ members: [row(1, { avatar: '/a.webp', look: { avatar: '' } })], ещё: false, курсор: null });
    expect(page?.members[0].avatar).toBeNull();
  });

  it('fail without a members list', () => expect(readMembersTablePage({ ещё: false, курсор: null })).toBeNull());

  it('filter staff, roleless and by role; sort and count', () => {
    const rows = [row(3, { role: 'admin', nickname: 'Яна' }), row(1, { roleIds: ['r'] }), row(2)];
    expect(tableView(rows, '@staff', '', FIRST_SORT).map((entry) => entry.name)).toEqual(['Имя 3']);
    expect(tableView(rows, '@none', '', FIRST_SORT).map((entry) => entry.name)).toEqual(['Имя 2', 'Имя 3']);
    expect(tableView(rows, 'r', '', FIRST_SORT)).toHaveLength(1);
    expect(tableView(rows, '', 'яна', FIRST_SORT)).toHaveLength(1);
    const byName = chooseSort(FIRST_SORT, 'name');
    expect(byName).toEqual({ key: 'name', up: true });
    expect(tableView(rows, '', '', byName).map((entry) => entry.name)).toEqual(['Имя 1', 'Имя 2', 'Имя 3']);
    expect(chooseSort(byName, 'created')).toEqual({ key: 'created', up: false });
    expect([countText(3, 3), countText(1, 3), countText(0, null), countText(21, 21)]).toEqual(['3 участника', '1 из 3', '…', '21 участник']);
  });
});

describe('members table reads', () => {
  it('adds further pages once per person and reads again after a role change that overlapped a read', async () => {
    vi.useFakeTimers();
    try {
      const read = vi.fn(async (_q: string, cursor: string | null) =>
        cursor ? answer({ members: [row(2), row(3)], ещё: false, курсор: null }) : answer({ members: [row(1), row(2)], ещё: true, курсор: 'c1' }),
      );
      const table = createMembersTable({ read, isCurrent: () => true });
      table.start();
      await vi.advanceTimersByTimeAsync(0);
      table.next();
      await vi.advanceTimersByTimeAsync(0);
      expect(table.store.getState().rows).toHaveLength(3);
      const before = table.reads();
      table.changed(before);
      expect(read).toHaveBeenCalledTimes(2);
      table.next();
      table.changed(before - 1);
      await vi.advanceTimersByTimeAsync(0);
      expect(read).toHaveBeenLastCalledWith('', null);
    } finally {
      vi.useRealTimers();
    }
  });

  it('waits 250 ms after typing and shows a failure as not known', async () => {
    vi.useFakeTimers();
    try {
      const read = vi.fn(async () => answer(null, 500));
      const table = createMembersTable({ read, isCurrent: () => true });
      table.type('ан');
      await vi.advanceTimersByTimeAsync(249);
      expect(read).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(table.store.getState()).toMatchObject({ known: false, rows: [] });
      expect(table.store.getState().failure).toContain('Попробуйте ещё раз');
    } finally {
      vi.useRealTimers();
    }
  });
});
