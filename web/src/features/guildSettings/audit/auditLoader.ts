// The log view's reads: the first page for a key (user, server, filters) and the pages after it.
// An answer for an older key is dropped; the texts say what failed.
import { createStore } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { readAuditPage, type AuditEntry } from './auditPage';

export const AUDIT_TEXTS = {
  invalid: 'Сервер вернул неполный журнал. Повторите загрузку.',
  failed: 'Не удалось прочитать ответ. Попробуйте ещё раз.',
  moreInvalid: 'Сервер вернул неполное продолжение. Повторите загрузку.',
  moreSame: 'Продолжение не изменилось. Повторите загрузку позже.',
  moreFailed: 'Не удалось прочитать продолжение. Попробуйте ещё раз.',
} as const;

export interface AuditFilters {
  action: string | null;
  actor: string | null;
}

export interface AuditViewState {
  entries: AuditEntry[];
  next: string | null;
  loading: boolean;
  loadingMore: boolean;
  error: string | null;
  moreError: string | null;
}

const EMPTY: AuditViewState = { entries: [], next: null, loading: true, loadingMore: false, error: null, moreError: null };

export function createAuditLoader(guildId: string, request: (path: string, init?: RequestInit) => Promise<RequestOutcome>) {
  const store = createStore<AuditViewState>(() => EMPTY);
  let generation = 0;
  let filters: AuditFilters = { action: null, actor: null };
  const pathFor = (before: string | null) => {
    const query = new URLSearchParams();
    if (before) query.set('before', before);
    if (filters.action) query.set('action', filters.action);
    if (filters.actor) query.set('actor', filters.actor);
    const text = query.toString();
    return `/api/guilds/${encodeURIComponent(guildId)}/audit${text ? `?${text}` : ''}`;
  };

  async function read(before: string | null, mine: number) {
    try {
      const outcome = await request(pathFor(before), { cache: 'no-store' });
      if (mine !== generation) return { stale: true as const };
      if (!outcome.ok) return { stale: false as const, outcome };
      const page = readAuditPage(await outcome.json(), before);
      return mine !== generation ? { stale: true as const } : { stale: false as const, page };
    } catch {
      return mine !== generation ? { stale: true as const } : { stale: false as const, thrown: true };
    }
  }

  async function first(next: AuditFilters): Promise<void> {
    filters = next;
    const mine = ++generation;
    store.setState({ ...EMPTY });
    const answer = await read(null, mine);
    if (answer.stale) return;
    if ('page' in answer) {
      if (!answer.page) return store.setState({ loading: false, error: AUDIT_TEXTS.invalid });
      return store.setState({ loading: false, entries: answer.page.entries, next: answer.page.next });
    }
    store.setState({ loading: false, error: 'outcome' in answer && answer.outcome ? текстНеЗагрузилось(answer.outcome) : AUDIT_TEXTS.failed });
  }

  async function more(): Promise<void> {
    const state = store.getState();
    if (!state.next || state.loadingMore || state.loading) return;
    const mine = generation;
    store.setState({ loadingMore: true, moreError: null });
    const answer = await read(state.next, mine);
    if (answer.stale) return;
    if ('outcome' in answer && answer.outcome) {
      const status = answer.outcome.status;
      if (status === 401 || status === 403 || status === 404) return store.setState({ ...EMPTY, loading: false, error: текстНеЗагрузилось(answer.outcome) });
      return store.setState({ loadingMore: false, moreError: текстНеЗагрузилось(answer.outcome) });
    }
    if (!('page' in answer)) return store.setState({ loadingMore: false, moreError: AUDIT_TEXTS.moreFailed });
    const page = answer.page;
    if (!page) return store.setState({ loadingMore: false, moreError: AUDIT_TEXTS.moreInvalid });
    const known = new Set(store.getState().entries.map((entry) => entry.id));
    const fresh = page.entries.filter((entry) => !known.has(entry.id));
    if (fresh.length === 0) return store.setState({ loadingMore: false, moreError: AUDIT_TEXTS.moreSame });
    store.setState((now) => ({ loadingMore: false, entries: [...now.entries, ...fresh], next: page.next }));
  }

  const retire = () => {
    generation += 1;
  };

  return Object.assign(store, { first, more, retire });
}
