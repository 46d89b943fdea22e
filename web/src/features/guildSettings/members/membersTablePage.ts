// One page of the members table and the view of the loaded rows: filter, local query, sort, count.
import type { z } from 'zod';
import { наложитьОблик } from '../../../shared/serverLook';
import { склонение, сравнитьИмена } from '../../../shared/text';
import { membersTablePageSchema, type tableMemberSchema } from '../../../shared/wire/membersTable';

export type TableMember = z.infer<typeof tableMemberSchema> & { общий?: unknown };

/** The page with each row's server look laid over it, or null when it is not one. */
export function readMembersTablePage(body: unknown): { members: TableMember[]; ещё: boolean; курсор: string | null } | null {
  const parsed = membersTablePageSchema.safeParse(body);
  if (!parsed.success) return null;
  return { ...parsed.data, members: parsed.data.members.map((row) => наложитьОблик(row) as TableMember) };
}

export type SortKey = 'joined' | 'name' | 'created';
export interface TableSort {
  key: SortKey;
  up: boolean;
}
export const FIRST_SORT: TableSort = { key: 'joined', up: true };

/** The sort after choosing a column: the active one flips, another starts in its own direction. */
export const chooseSort = (sort: TableSort, key: SortKey): TableSort => (sort.key === key ? { key, up: !sort.up } : { key, up: key === 'name' });

export const shownName = (row: TableMember): string => row.nickname?.trim() || row.name;

const time = (value: string | undefined) => {
  const parsed = Date.parse(value ?? '');
  return Number.isFinite(parsed) ? parsed : 0;
};

export function matchesFilter(row: TableMember, filter: string): boolean {
  if (filter === '') return true;
  if (filter === '@staff') return row.role !== 'member';
  if (filter === '@none') return row.roleIds.length === 0;
  return row.roleIds.includes(filter);
}

export function tableView(rows: readonly TableMember[], filter: string, query: string, sort: TableSort): TableMember[] {
  const wanted = query.trim().toLowerCase();
  const shown = rows.filter(
    (row) => matchesFilter(row, filter) && (wanted === '' || [shownName(row), row.name, row.nickname ?? ''].some((name) => name.toLowerCase().includes(wanted))),
  );
  const compare = (a: TableMember, b: TableMember) =>
    sort.key === 'name' ? сравнитьИмена(shownName(a), shownName(b)) : sort.key === 'joined' ? time(a.joinedAt) - time(b.joinedAt) : time(a.createdAt) - time(b.createdAt);
  return shown.sort((a, b) => (sort.up ? compare(a, b) : compare(b, a)));
}

export function countText(shown: number, loaded: number | null): string {
  if (loaded === null) return '…';
  return shown === loaded ? `${loaded} ${склонение(loaded, ['участник', 'участника', 'участников'])}` : `${shown} из ${loaded}`;
}
