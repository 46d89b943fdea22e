// The state of one server's invite list for one signed-in manager: first page and further pages,
// creating and closing links. A load that failed is never "no links"; a creation or a close without a
// confirmed answer holds both back until a load started from "Обновить список" reads the list again.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстОграничения, текстОтказаПоЧастоте } from '../../../services/refusals/refusalTexts';
import { reducedTermsNotice } from '../../../shared/inviteTerms';
import { createdInviteSchema, readInvitePage, type GuildInvite } from '../../../shared/wire/guildInvites';

export interface InviteListState {
  /** null until a first page was read. */
  rows: GuildInvite[] | null;
  more: boolean;
  cursor: string | null;
  loading: boolean;
  loadingMore: boolean;
  firstFailed: boolean;
  stale: boolean;
  /** The account-standing text of a refused list. */
  unavailable: string | null;
  unconfirmed: boolean;
  creating: boolean;
  revoking: readonly string[];
}

export interface InviteRequest {
  часов: number;
  входов: number;
  временное?: true;
  роли?: string[];
}

export interface InviteListDeps {
  read: (cursor: string | null, signal: AbortSignal) => Promise<RequestOutcome>;
  create: (body: InviteRequest) => Promise<RequestOutcome>;
  revoke: (code: string) => Promise<RequestOutcome>;
  isCurrent: () => boolean;
  toast: (key: string, text: string) => void;
}

export interface InviteList {
  store: StoreApi<InviteListState>;
  load(settling?: boolean): void;
  loadMore(): void;
  create(body: InviteRequest): Promise<boolean>;
  revoke(code: string): Promise<void>;
  stop(): void;
}

const unanswered = (outcome: RequestOutcome) => outcome.status === 0 || outcome.status >= 500;

function creationRefusal(outcome: RequestOutcome): string {
  const standing = текстОграничения(outcome.отказ);
  if (standing) return standing;
  if (outcome.отказ?.error === 'too-fast') return текстОтказаПоЧастоте({ ...outcome.отказ, retryAfterMs: outcome.ждатьМс || outcome.отказ.retryAfterMs });
  return текстКодаОтказа(outcome.отказ) ?? `Сервер отказал (${outcome.status}).`;
}

export function createInviteList(deps: InviteListDeps): InviteList {
  const store = createStore<InviteListState>()(() => ({
    rows: null, more: false, cursor: null, loading: false, loadingMore: false, firstFailed: false, stale: false, unavailable: null, unconfirmed: false, creating: false, revoking: [],
  }));
  const set = (patch: Partial<InviteListState>) => store.setState(patch);
  let generation = 0;
  let loadsStarted = 0;
  let running: AbortController[] = [];
  let stopped = false;

  const live = (mine: number) => !stopped && mine === generation && deps.isCurrent();
  const listRunning = () => running.length > 0;
  const abortLists = () => {
    for (const controller of running) controller.abort();
    running = [];
  };

  async function readPage(cursor: string | null, mine: number): Promise<{ page: ReturnType<typeof readInvitePage>; outcome: RequestOutcome } | null> {
    const controller = new AbortController();
    running.push(controller);
    const outcome = await deps.read(cursor, controller.signal);
    const body = outcome.ok ? await outcome.json().catch(() => null) : null;
    running = running.filter((item) => item !== controller);
    if (!live(mine) || controller.signal.aborted) return null;
    return { page: outcome.ok ? readInvitePage(body, cursor) : null, outcome };
  }

  async function load(settling = false): Promise<void> {
    abortLists();
    const mine = ++generation;
    loadsStarted += 1;
    set({ loading: true, loadingMore: false });
    const answer = await readPage(null, mine);
    if (!answer) return;
    const { page, outcome } = answer;
    if (page) {
      set({ rows: page.invites, more: page.more, cursor: page.cursor, loading: false, firstFailed: false, stale: false, unavailable: null, ...(settling ? { unconfirmed: false } : {}) });
      return;
    }
    const standing = outcome.ok ? null : текстОграничения(outcome.отказ);
    if (standing) return set({ loading: false, unavailable: standing });
    set(store.getState().rows === null ? { loading: false, firstFailed: true } : { loading: false, stale: true });
  }

  async function loadMore(): Promise<void> {
    const state = store.getState();
    if (listRunning() || !state.more || state.cursor === null || state.rows === null) return;
    const mine = generation;
    set({ loadingMore: true });
    const answer = await readPage(state.cursor, mine);
    if (!answer) return;
    const { page } = answer;
    if (!page) return set({ loadingMore: false, stale: true });
    const have = new Set((store.getState().rows ?? []).map((row) => row.code));
    set({ rows: [...(store.getState().rows ?? []), ...page.invites.filter((row) => !have.has(row.code))], more: page.more, cursor: page.cursor, loadingMore: false });
  }

  async function create(body: InviteRequest): Promise<boolean> {
    const state = store.getState();
    if (state.creating || state.unconfirmed) return false;
    set({ creating: true });
    const outcome = await deps.create(body);
    const answer = outcome.ok ? createdInviteSchema.safeParse(await outcome.json().catch(() => null)) : null;
    if (stopped || !deps.isCurrent()) return false;
    set({ creating: false });
    if (unanswered(outcome) || (answer && !answer.success)) {
      set({ unconfirmed: true });
      return false;
    }
    if (!answer) {
      deps.toast('inv-create-refused', creationRefusal(outcome));
      return false;
    }
    const granted = answer.data;
    if (granted.expiresAt !== undefined && granted.maxUses !== undefined) {
      const notice = reducedTermsNotice(body, { expiresAt: granted.expiresAt, maxUses: granted.maxUses, uses: granted.uses ?? 0, ...(granted.createdAt ? { createdAt: granted.createdAt } : {}) });
      if (notice) deps.toast(`inv-reduced-${granted.code}`, notice);
    }
    void load();
    return true;
  }

  async function revoke(code: string): Promise<void> {
    const state = store.getState();
    if (state.revoking.includes(code) || state.unconfirmed) return;
    const startedWith = loadsStarted;
    const wasRunning = listRunning();
    set({ revoking: [...state.revoking, code] });
    const outcome = await deps.revoke(code);
    if (stopped || !deps.isCurrent()) return;
    set({ revoking: store.getState().revoking.filter((item) => item !== code) });
    if (unanswered(outcome)) return set({ unconfirmed: true });
    if (!outcome.ok && outcome.status !== 404) return deps.toast(`inv-revoke-${code}`, `Ссылка не закрыта (${outcome.status}).`);
    // A list read while the close was out may still hold the link.
    const reread = wasRunning || loadsStarted !== startedWith || listRunning();
    abortLists();
    generation += 1;
    set({ loadingMore: false, loading: false, rows: store.getState().rows?.filter((row) => row.code !== code) ?? null });
    if (reread) void load();
  }

  return {
    store,
    load: (settling) => void load(settling),
    loadMore: () => void loadMore(),
    create,
    revoke,
    stop() {
      stopped = true;
      abortLists();
    },
  };
}
