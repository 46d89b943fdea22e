// One server's join applications on one tab: first page and further pages, and one decision at a time
// per row. A failed read is never "no requests"; a decision someone made first just removes the row.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { readJoinRequestPage, type JoinRequestRow } from '../../../shared/wire/guildJoin';

export type RequestTab = 'pending' | 'approved' | 'rejected';
export type Decision = 'approve' | 'reject';

export interface RequestListState {
  tab: RequestTab;
  rows: JoinRequestRow[] | null;
  cursor: string | null;
  pending: number | null;
  reading: boolean;
  failure: string | null;
  deciding: Readonly<Record<string, Decision>>;
  /** The refusal under a row. */
  refusals: Readonly<Record<string, string>>;
}

export interface RequestListDeps {
  read: (tab: RequestTab, cursor: string | null) => Promise<RequestOutcome>;
  decide: (id: string, decision: Decision, reason: string) => Promise<RequestOutcome>;
  isCurrent: () => boolean;
}

export interface RequestList {
  store: StoreApi<RequestListState>;
  open(tab: RequestTab): void;
  reload(): void;
  more(): void;
  decide(id: string, decision: Decision, reason?: string): Promise<boolean>;
  stop(): void;
}

const without = <T>(record: Readonly<Record<string, T>>, key: string): Record<string, T> => Object.fromEntries(Object.entries(record).filter(([name]) => name !== key));
const failureText = (outcome: RequestOutcome) => текстНеЗагрузилось(outcome.ok ? { ...outcome, status: 200 } : outcome);

function decisionRefusal(outcome: RequestOutcome): string {
  const code = outcome.отказ?.error;
  if (code === 'banned') return 'Этот человек в бане на сервере — сначала снимите бан.';
  if (code === 'too-many-guilds' || outcome.status === 409) return 'У этого человека уже предельное число серверов — вступить он сейчас не может.';
  return текстКодаОтказа(outcome.отказ) ?? failureText(outcome);
}

export function createRequestList(deps: RequestListDeps): RequestList {
  const store = createStore<RequestListState>()(() => ({ tab: 'pending', rows: null, cursor: null, pending: null, reading: false, failure: null, deciding: {}, refusals: {} }));
  const set = (patch: Partial<RequestListState>) => store.setState(patch);
  let generation = 0;
  let stopped = false;
  const live = (mine: number) => !stopped && mine === generation && deps.isCurrent();

  async function read(next: boolean): Promise<void> {
    const { tab, cursor } = store.getState();
    const mine = ++generation;
    set({ reading: true, ...(next ? {} : { cursor: null }) });
    const outcome = await deps.read(tab, next ? cursor : null);
    const page = outcome.ok ? readJoinRequestPage(await outcome.json().catch(() => null)) : null;
    if (!live(mine)) return;
    if (!page) return set({ reading: false, rows: null, cursor: null, failure: failureText(outcome) });
    const have = next ? (store.getState().rows ?? []) : [];
    const known = new Set(have.map((row) => row.id));
    set({ reading: false, failure: null, rows: [...have, ...page.requests.filter((row) => !known.has(row.id))], cursor: page.cursor, ...(page.pending !== null ? { pending: page.pending } : {}) });
  }

  async function decide(id: string, decision: Decision, reason = ''): Promise<boolean> {
    if (store.getState().deciding[id]) return false;
    set({ deciding: { ...store.getState().deciding, [id]: decision }, refusals: without(store.getState().refusals, id) });
    const outcome = await deps.decide(id, decision, reason.trim());
    if (stopped || !deps.isCurrent()) return false;
    const deciding = without(store.getState().deciding, id);
    const settled = outcome.ok || outcome.отказ?.error === 'join-request-decided';
    if (!settled) {
      set({ deciding, refusals: { ...store.getState().refusals, [id]: decisionRefusal(outcome) } });
      return false;
    }
    const state = store.getState();
    const had = state.rows?.some((row) => row.id === id) ?? false;
    set({
      deciding,
      rows: state.rows?.filter((row) => row.id !== id) ?? null,
      ...(had && state.tab === 'pending' && state.pending !== null ? { pending: Math.max(0, state.pending - 1) } : {}),
    });
    return true;
  }

  return {
    store,
    open(tab) {
      set({ tab, rows: null, cursor: null, failure: null, refusals: {} });
      void read(false);
    },
    reload: () => void read(false),
    more() {
      const state = store.getState();
      if (!state.reading && state.cursor !== null && state.rows !== null) void read(true);
    },
    decide,
    stop() {
      stopped = true;
    },
  };
}
