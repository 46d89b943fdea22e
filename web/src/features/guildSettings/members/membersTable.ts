// The members table's reads: a first page after the query settles, further pages by cursor, rows
// never added twice. A failed read is "not known"; a read replaced by a newer one is dropped.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { readMembersTablePage, type TableMember } from './membersTablePage';

export const TABLE_QUERY_DELAY_MS = 250;

export interface MembersTableState {
  rows: TableMember[];
  known: boolean;
  more: boolean;
  cursor: string | null;
  reading: 'first' | 'next' | null;
  failure: string | null;
  nextFailure: string | null;
  query: string;
}

export interface MembersTable {
  store: StoreApi<MembersTableState>;
  start(): void;
  type(query: string): void;
  retry(): void;
  next(): void;
  /** How many reads started so far: a role change notes it before it is sent. */
  reads(): number;
  /** A role change sent after `reads` was noted is confirmed: read again if a read ran or started meanwhile. */
  changed(readsBefore: number): void;
  setRow(id: string, change: (row: TableMember) => TableMember): void;
  stop(): void;
}

export function createMembersTable(deps: { read: (query: string, cursor: string | null) => Promise<RequestOutcome>; isCurrent: () => boolean }): MembersTable {
  const store = createStore<MembersTableState>()(() => ({ rows: [], known: false, more: false, cursor: null, reading: null, failure: null, nextFailure: null, query: '' }));
  const set = (patch: Partial<MembersTableState>) => store.setState(patch);
  let generation = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;
  let started = 0;

  const failureOf = (outcome: RequestOutcome) => текстНеЗагрузилось(outcome.ok ? { ...outcome, status: 200 } : outcome);

  async function read(kind: 'first' | 'next'): Promise<void> {
    const mine = ++generation;
    started += 1;
    const { query, cursor } = store.getState();
    set(kind === 'first' ? { reading: 'first', failure: null, nextFailure: null } : { reading: 'next', nextFailure: null });
    const outcome = await deps.read(query, kind === 'first' ? null : cursor);
    const live = () => !stopped && mine === generation && deps.isCurrent();
    if (!live()) return;
    const page = outcome.ok ? readMembersTablePage(await outcome.json()) : null;
    if (!live()) return;
    if (!page) return set(kind === 'first' ? { reading: null, failure: failureOf(outcome), rows: [], known: false } : { reading: null, nextFailure: failureOf(outcome) });
    const base = kind === 'first' ? [] : store.getState().rows;
    const have = new Set(base.map((row) => row.steamId64));
    const rows = [...base, ...page.members.filter((row) => !have.has(row.steamId64))];
    set({ rows, known: true, more: page.ещё, cursor: page.курсор, reading: null });
  }

  const first = () => {
    if (timer) clearTimeout(timer);
    generation += 1;
    set({ rows: [], known: false, more: false, cursor: null, failure: null, nextFailure: null, reading: 'first' });
    const delay = store.getState().query ? TABLE_QUERY_DELAY_MS : 0;
    timer = setTimeout(() => {
      timer = null;
      void read('first');
    }, delay);
  };

  return {
    store,
    start: first,
    type(query) {
      set({ query });
      first();
    },
    retry: first,
    next() {
      const state = store.getState();
      if (state.reading || !state.more || !state.cursor) return;
      void read('next');
    },
    reads: () => started,
    changed(readsBefore) {
      if (store.getState().reading !== null || started > readsBefore) first();
    },
    setRow(id, change) {
      set({ rows: store.getState().rows.map((row) => (row.steamId64 === id ? change(row) : row)) });
    },
    stop() {
      stopped = true;
      if (timer) clearTimeout(timer);
    },
  };
}
