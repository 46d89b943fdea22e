// The frame's search: the scope, the query being typed, the run on show with its pages, the order,
// and the filters window and phone sheet. A newer run, an order change or another account cancels
// the request in flight; all of it starts over with another account and at sign-out.
import { create } from 'zustand';
import { запрос } from '../../../services/api/apiClient';
import type { WireMessage } from '../../../shared/wire/chat';
import { registerSignOutCleanup } from '../../../services/session/signOutCleanup';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import { buildSearchRequest, type Order, type Refusal, type RunPlace } from './searchRequest';
import { запомнитьПоиск } from './searchHistory';
import { failureText, isFinalFailure, PAGE_SIZE, readSearchReply, type SearchPage, type ThreadContext } from './searchReply';
import { applyChanges, changesOf, newChangeLog, noteChange, type ChangeLog } from './liveChanges';
import { onMessageChange } from '../../../store';
import type { SearchDraft } from './tokens';

export interface SearchRun extends RunPlace {
  ownerCurrent: () => boolean;
  номер: number;
  место: string;
  черновик: SearchDraft;
}

export interface SearchShown {
  loading: boolean;
  refused: Refusal | null;
  /** The failure that replaced the result, with its words. */
  failure: { code: number; text: string } | null;
  results: WireMessage[];
  threads: Record<string, ThreadContext>;
  more: boolean;
  pageLoading: boolean;
  pageError: string | null;
  охватОграничен: boolean;
  окноДней: number | null;
  окноСообщений: number | null;
  /** The connection dropped after the answer: it may be out of date and jumps are off. */
  stale: boolean;
}

interface SearchState {
  место: string | null;
  черновик: SearchDraft;
  исполнен: SearchRun | null;
  shown: SearchShown | null;
  порядок: Order;
  окноФильтров: boolean;
  фокус: number;
  лист: boolean;
}

const EMPTY: SearchDraft = { текст: '', жетоны: [] };
const initial = (): SearchState => ({ место: null, черновик: EMPTY, исполнен: null, shown: null, порядок: 'новые', окноФильтров: false, фокус: 0, лист: false });
const blankShown = (): SearchShown => ({ loading: true, refused: null, failure: null, results: [], threads: {}, more: false, pageLoading: false, pageError: null, охватОграничен: false, окноДней: null, окноСообщений: null, stale: false });

export const useSearch = create<SearchState>(initial);

let runs = 0;
let inFlight: AbortController | null = null;
// What changed while the request in flight was out.
let changesMeanwhile: ChangeLog | null = null;

function cancel(): void {
  inFlight?.abort();
  inFlight = null;
  changesMeanwhile = null;
}

const set = (change: Partial<SearchState> | ((state: SearchState) => Partial<SearchState>)) => useSearch.setState(change);
const current = (run: SearchRun) => useSearch.getState().исполнен?.номер === run.номер;
const setShown = (change: (shown: SearchShown) => Partial<SearchShown>) =>
  set((state) => (state.shown ? { shown: { ...state.shown, ...change(state.shown) } } : {}));

export function войтиВМесто(id: string): void {
  if (useSearch.getState().место === id) return;
  cancel();
  set({ ...initial(), место: id, фокус: useSearch.getState().фокус });
}

export const поставитьЧерновик = (черновик: SearchDraft): void => set({ черновик });

/** A page as answered, with the changes met meanwhile applied; `full` when the service had a whole page. */
type PageAnswer = { ok: true; page: SearchPage; full: boolean } | { ok: false; code: number; retryAfterMs: number | null };

async function fetchPage(run: SearchRun, cursor: string | null): Promise<PageAnswer | null> {
  const built = buildSearchRequest(run.черновик, run, useSearch.getState().порядок);
  if ('refused' in built) return null;
  if (cursor) built.params.set(useSearch.getState().порядок === 'старые' ? 'after_id' : 'before', cursor);
  cancel();
  const controller = new AbortController();
  const log = newChangeLog();
  inFlight = controller;
  changesMeanwhile = log;
  const query = built.params.toString();
  const outcome = await запрос(`${built.path}${query ? `?${query}` : ''}`, { signal: controller.signal }, { retry: false });
  const body = outcome.ok ? await outcome.json() : null;
  if (inFlight === controller) {
    inFlight = null;
    changesMeanwhile = null;
  }
  if (controller.signal.aborted || !current(run)) return null;
  if (!run.ownerCurrent()) return { ok: false, code: -2, retryAfterMs: null };
  if (!outcome.ok) {
    const waits = [outcome.ждатьМс, outcome.отказ?.retryAfterMs].filter((value): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0);
    const retryAfterMs = waits.length > 0 ? Math.max(...waits) : null;
    return { ok: false, code: outcome.status, retryAfterMs };
  }
  const page = readSearchReply(body);
  if (!page) return { ok: false, code: -1, retryAfterMs: null };
  if (log.overflow) return { ok: false, code: -3, retryAfterMs: null };
  return { ok: true, page: { ...page, results: applyChanges(page.results, log.changes) }, full: page.results.length === PAGE_SIZE };
}

async function runFirstPage(run: SearchRun): Promise<void> {
  const answer = await fetchPage(run, null);
  if (!answer || !current(run)) return;
  if (!answer.ok) {
    setShown(() => ({ loading: false, failure: { code: answer.code, text: failureText(answer.code, answer.retryAfterMs) } }));
    return;
  }
  const { page } = answer;
  setShown(() => ({
    loading: false,
    results: page.results,
    threads: Object.fromEntries(page.searchThreads.map((thread) => [thread.id, thread])),
    more: answer.full,
    охватОграничен: page.охватОграничен,
    окноДней: page.окноДней,
    окноСообщений: page.окноСообщений,
  }));
}

function start(run: SearchRun): void {
  cancel();
  const built = buildSearchRequest(run.черновик, run, useSearch.getState().порядок);
  set({ исполнен: run, shown: { ...blankShown(), loading: !('refused' in built), refused: 'refused' in built ? built.refused : null } });
  if (!('refused' in built)) void runFirstPage(run);
}

export function исполнить(place: RunPlace & { место: string }, черновик: SearchDraft): void {
  const account = useSession.getState().user?.steamId64;
  if (account) запомнитьПоиск(account, place.место, черновик);
  runs += 1;
  set({ окноФильтров: false, черновик });
  start({ ...place, черновик, номер: runs, ownerCurrent: captureSessionOwner() });
}

/** The same run once more, as "Повторить" asks. */
export function повторить(): void {
  const run = useSearch.getState().исполнен;
  if (!run) return;
  runs += 1;
  start({ ...run, номер: runs, ownerCurrent: captureSessionOwner() });
}

export function поставитьПорядок(порядок: Order): void {
  if (useSearch.getState().порядок === порядок) return;
  set({ порядок });
  повторить();
}

export async function showMore(): Promise<void> {
  const { исполнен: run, shown } = useSearch.getState();
  if (!run || !shown || shown.pageLoading || !shown.more) return;
  const last = shown.results.at(-1);
  if (!last) return;
  setShown(() => ({ pageLoading: true, pageError: null }));
  const answer = await fetchPage(run, last.id);
  if (!current(run)) return;
  if (!answer) return setShown(() => ({ pageLoading: false }));
  if (!answer.ok) {
    if (isFinalFailure(answer.code) || answer.code === -2) {
      return setShown(() => ({ pageLoading: false, failure: { code: answer.code, text: failureText(answer.code, answer.retryAfterMs) } }));
    }
    return setShown(() => ({ pageLoading: false, pageError: `Не удалось загрузить следующие сообщения. ${failureText(answer.code, answer.retryAfterMs)}` }));
  }
  setShown((before) => {
    const known = new Set(before.results.map((message) => message.id));
    const fresh = answer.page.results.filter((message) => !known.has(message.id));
    // An empty page ends the list; a page of only known results means the paging went wrong.
    if (answer.page.results.length === 0) return { pageLoading: false, more: answer.full };
    if (fresh.length === 0) return { pageLoading: false, pageError: `Не удалось загрузить следующие сообщения. ${failureText(-1)}` };
    return {
      pageLoading: false,
      results: [...before.results, ...fresh],
      threads: { ...before.threads, ...Object.fromEntries(answer.page.searchThreads.map((thread) => [thread.id, thread])) },
      more: answer.full,
    };
  });
}

export function закрытьВыдачу(): void {
  cancel();
  set({ исполнен: null, shown: null });
}

export function очистить(): void {
  cancel();
  set((state) => ({ черновик: EMPTY, исполнен: null, shown: null, фокус: state.фокус + 1 }));
}

export const открытьФильтры = (open: boolean): void => set({ окноФильтров: open });
export const открытьЛист = (open: boolean): void => set(open ? { лист: true } : { лист: false, окноФильтров: false });

export function resetSearch(): void {
  cancel();
  set(initial());
}

onMessageChange((change) => {
  if (changesMeanwhile) noteChange(changesMeanwhile, change);
  const shown = useSearch.getState().shown;
  if (!shown) return;
  const results = applyChanges(shown.results, changesOf(change));
  if (results !== shown.results) setShown(() => ({ results }));
});

if (typeof window !== 'undefined') {
  window.addEventListener('offline', () => {
    const shown = useSearch.getState().shown;
    if (shown && !shown.loading && !shown.failure && !shown.refused) setShown(() => ({ stale: true }));
  });
}

registerSignOutCleanup('search', resetSearch);
let account = useSession.getState().user?.steamId64 ?? null;
useSession.subscribe((state) => {
  const now = state.user?.steamId64 ?? null;
  if (now === account && !state.выходим) return;
  account = now;
  if (useSearch.getState().место !== null) resetSearch();
});
