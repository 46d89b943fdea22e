// The state of one server's ban list: first reads and further pages, the search, the retry pause,
// unbanning. A read that failed is "not known", never "no bans"; answers of a replaced read are dropped.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { ждатьМс, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { readBanPage, type Ban, type BanCursor } from '../../../shared/wire/bans';

export const BAN_SEARCH_DELAY_MS = 300;
export const BAN_QUERY_MAX = 64;
export const BAN_SEARCH_FROM = 8;

export interface BanListState {
  rows: Ban[];
  /** Whether any answer arrived since the list (or its query) was opened. */
  known: boolean;
  more: boolean;
  total: number | null;
  reading: 'first' | 'next' | null;
  /** Why the last first read failed, shown in place of the rows or over them. */
  failure: string | null;
  /** Why the last further page failed; automatic reading stops until the button is pressed. */
  nextFailure: string | null;
  query: string;
  /** Whether the search field shows. */
  searchable: boolean;
  unbanning: string | null;
  /** Screen-reader news of the last read. */
  news: string;
}

export interface BanListDeps {
  read: (query: string, cursor: BanCursor | null) => Promise<RequestOutcome>;
  unban: (userId: string) => Promise<boolean>;
  isCurrent: () => boolean;
  now?: () => number;
}

export interface BanList {
  store: StoreApi<BanListState>;
  start(): void;
  type(query: string): void;
  retry(): void;
  next(manual: boolean): void;
  changedElsewhere(): void;
  unban(userId: string): Promise<boolean>;
  stop(): void;
}

const DROPPED = new Set([401, 403, 404]);
const seconds = (ms: number) => Math.max(1, Math.ceil(ms / 1000));
const found = (n: number, more: boolean) => (n === 0 ? 'Никого не нашлось' : `Найдено: ${n}${more ? ' и больше' : ''}`);

function shownTotal(total: number | null | undefined, rows: number, more: boolean): number | null {
  if (total !== undefined && total !== null) return total >= rows ? total : null;
  return more ? null : rows;
}

export function createBanList(deps: BanListDeps): BanList {
  const now = deps.now ?? Date.now;
  const store = createStore<BanListState>()(() => ({
    rows: [], known: false, more: false, total: null, reading: null, failure: null, nextFailure: null, query: '', searchable: false, unbanning: null, news: '',
  }));
  const set = (patch: Partial<BanListState>) => store.setState(patch);
  let generation = 0;
  let pausedUntil = 0;
  let searchTimer: ReturnType<typeof setTimeout> | null = null;
  let again = false;
  // A read ran or started while an unban was out: its answer may predate the unban.
  let readDuringUnban = false;
  let stopped = false;

  const live = (mine: number) => !stopped && mine === generation && deps.isCurrent();
  const pauseText = () => (now() < pausedUntil ? `Повторить загрузку можно через ${seconds(pausedUntil - now())} с.` : null);
  const pauseFrom = (outcome: RequestOutcome) => {
    const wait = Math.max(outcome.ждатьМс, ждатьМс(outcome.отказ));
    if (wait > 0) pausedUntil = now() + wait;
  };

  async function first(): Promise<void> {
    const paused = pauseText();
    if (paused) return set({ failure: paused });
    const mine = ++generation;
    if (store.getState().unbanning) readDuringUnban = true;
    const { query } = store.getState();
    set({ reading: 'first', nextFailure: null });
    const outcome = await deps.read(query, null);
    if (!live(mine)) return;
    const page = outcome.ok ? readBanPage(await outcome.json(), null) : null;
    if (!live(mine)) return;
    if (!page) {
      if (!outcome.ok) pauseFrom(outcome);
      const failure = текстНеЗагрузилось(outcome.ok ? { ...outcome, status: 200 } : outcome);
      set({ reading: null, failure, ...(DROPPED.has(outcome.status) ? { rows: [], known: false, total: null, more: false } : {}) });
      return settle();
    }
    if (query === '' && page.bans.length === 0 && (page.total ?? 0) > 0) {
      set({ reading: null, failure: 'Список изменился. Повторите загрузку.' });
      return settle();
    }
    const more = page.more === true;
    const total = shownTotal(page.total, page.bans.length, more);
    const reported = page.total ?? page.bans.length;
    const searchable = store.getState().searchable || reported > BAN_SEARCH_FROM;
    set({ rows: page.bans, known: true, more, total, reading: null, failure: null, searchable, news: query ? found(page.bans.length, more) : '' });
    settle();
  }

  async function next(manual: boolean): Promise<void> {
    const state = store.getState();
    if (state.reading || !state.more || state.failure) return;
    if (state.nextFailure && !manual) return;
    const last = state.rows.at(-1);
    if (!last?.at) return;
    const cursor = { at: last.at, id: last.userId };
    const mine = ++generation;
    if (state.unbanning) readDuringUnban = true;
    set({ reading: 'next', nextFailure: null });
    const outcome = await deps.read(state.query, cursor);
    if (!live(mine)) return;
    const page = outcome.ok ? readBanPage(await outcome.json(), cursor) : null;
    if (!live(mine)) return;
    if (!page) {
      set({ reading: null, nextFailure: текстНеЗагрузилось(outcome.ok ? { ...outcome, status: 200 } : outcome) });
      return settle();
    }
    const have = new Set(store.getState().rows.map((ban) => ban.userId));
    const added = page.bans.filter((ban) => !have.has(ban.userId));
    const more = page.more === true;
    if (more && added.length === 0) {
      set({ reading: null, nextFailure: 'Список не обновился. Повторите загрузку.' });
      return settle();
    }
    const rows = [...store.getState().rows, ...added];
    set({ rows, more, total: shownTotal(page.total, rows.length, more) ?? store.getState().total, reading: null, news: `Загружено ещё ${added.length}` });
    settle();
  }

  // A change reported while a read ran is read after it.
  function settle(): void {
    if (!again || stopped) return;
    again = false;
    void first();
  }

  return {
    store,
    start: () => {
      if (!deps.isCurrent()) return;
      void first();
    },
    type(text) {
      const query = text.slice(0, BAN_QUERY_MAX);
      set({ query });
      if (searchTimer) clearTimeout(searchTimer);
      searchTimer = setTimeout(() => {
        searchTimer = null;
        generation += 1;
        set({ rows: [], known: false, more: false, total: null, failure: null, searchable: true });
        void first();
      }, BAN_SEARCH_DELAY_MS);
    },
    retry: () => void first(),
    next: (manual) => void next(manual),
    changedElsewhere() {
      if (now() < pausedUntil) return;
      if (store.getState().reading) again = true;
      else void first();
    },
    async unban(userId) {
      if (store.getState().unbanning) return false;
      const mine = generation;
      readDuringUnban = store.getState().reading !== null;
      set({ unbanning: userId });
      const done = await deps.unban(userId);
      if (stopped || !deps.isCurrent()) return false;
      set({ unbanning: null });
      if (!done) return false;
      const before = store.getState();
      const rows = before.rows.filter((ban) => ban.userId !== userId);
      const wasOnly = before.rows.length === 1 && rows.length === 0;
      set({ rows, total: before.total === null ? null : Math.max(0, before.total - 1) });
      if (readDuringUnban || mine !== generation || before.failure !== null || (wasOnly && before.more)) void first();
      return true;
    },
    stop() {
      stopped = true;
      if (searchTimer) clearTimeout(searchTimer);
    },
  };
}
