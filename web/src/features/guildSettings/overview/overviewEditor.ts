// The overview editor of one window: reads with their kinds, the save with `expected` and its four
// outcomes, and the review of a newer server state. One operation at a time; an answer whose
// operation was retired (window closed, server or user changed, right lost) changes nothing.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import { readGuildOverviewConfirmation, readGuildOverviewResponse, type GuildOverviewSnapshot } from '../../../shared/wire/guildProfile';
import { baseOf, changedFields, formOf, overServer, readGoal, type OverviewForm, type OverviewValues } from './overviewDraft';

export type ReadKind = 'initial' | 'reset' | 'verify' | 'retry';

export interface OverviewEditorState {
  phase: 'loading' | 'reading' | 'ready' | 'saving';
  loaded: { overview: GuildOverviewSnapshot; expected: GuildOverviewSnapshot } | null;
  base: OverviewValues | null;
  form: OverviewForm | null;
  failure: string | null;
  unknown: boolean;
  conflict: boolean;
  review: boolean;
  message: string | null;
}

export interface OverviewEditorDeps {
  guildId: string;
  request: (path: string, init?: RequestInit) => Promise<RequestOutcome>;
  /** Whether the member still may manage the server, and a session exists. */
  access: () => 'ok' | 'no-right' | 'no-session';
  /** A confirmed overview, with the values the window showed before it. */
  onConfirmed: (overview: GuildOverviewSnapshot, shown: OverviewValues) => void;
}

export const TEXTS = {
  noRight: 'Право «Управлять сервером» недоступно. Черновик сохранён.',
  noSession: 'Сеанс завершён. Для управления сервером войдите снова.',
  reset: 'Актуальные настройки загружены, черновик сброшен.',
  same: 'На сервере уже стоят эти значения.',
  review: 'Актуальные настройки загружены. Проверьте их перед сохранением своего черновика.',
  refreshFailed: 'Актуальные настройки не загрузились. Черновик сохранён — повторите проверку.',
  neverLoaded: 'Настройки не загрузились. Повторите загрузку перед изменением сервера.',
  thrown: 'Не удалось прочитать настройки. Черновик сохранён.',
  resetWithoutRight: 'Черновик сброшен. Проверить актуальные настройки без права управления нельзя.',
  emptyName: 'Введите название сервера.',
  conflict: 'Настройки уже изменил другой управляющий. Сверьте актуальные значения — черновик сохранён.',
  forbidden: 'Право «Управлять сервером» больше недоступно. Черновик сохранён.',
  tooMany: 'Слишком много правок. Подождите перед сохранением.',
  refused: 'Сервер отклонил настройки. Проверьте значения — черновик сохранён.',
  unknown: 'Исход сохранения неизвестен. Нажмите «Проверить сохранение» — повторная запись пока недоступна.',
  kept: 'Черновик оставлен. Нажмите «Сохранить изменения», чтобы применить его.',
} as const;

const json = (body: unknown): RequestInit => ({ method: 'PATCH', body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });

export type OverviewEditor = StoreApi<OverviewEditorState> & {
  load: (kind: ReadKind) => Promise<void>;
  save: () => Promise<void>;
  edit: (change: Partial<OverviewForm>) => void;
  keepDraft: () => void;
  retire: () => void;
  /** The right or the session went away, or came back. */
  accessChanged: () => void;
};

export function dirtyOf(state: OverviewEditorState): boolean {
  return !!state.base && !!state.form && (Object.keys(changedFields(state.base, state.form)).length > 0 || readGoal(state.form.boostGoal) === null);
}

export function derived(state: OverviewEditorState, access: 'ok' | 'no-right' | 'no-session') {
  const dirty = dirtyOf(state);
  const busy = state.phase !== 'ready';
  const blocked = !state.loaded || busy || access !== 'ok';
  const goalInvalid = !!state.form && readGoal(state.form.boostGoal) === null;
  return {
    dirty,
    busy,
    blocked,
    goalInvalid,
    needsAttention: dirty || state.unknown || state.conflict || state.review,
    saveDisabled: blocked || state.unknown || state.conflict || state.review || goalInvalid,
  };
}

export function createOverviewEditor(deps: OverviewEditorDeps): OverviewEditor {
  const store = createStore<OverviewEditorState>(() => ({
    phase: 'loading',
    loaded: null,
    base: null,
    form: null,
    failure: null,
    unknown: false,
    conflict: false,
    review: false,
    message: null,
  }));
  let operation = 0;
  let retired = false;
  const path = `/api/guilds/${encodeURIComponent(deps.guildId)}`;
  const set = (patch: Partial<OverviewEditorState>) => store.setState(patch);
  const begin = () => ++operation;
  const live = (op: number) => !retired && op === operation && deps.access() === 'ok';

  const withoutAccess = (): boolean => {
    const access = deps.access();
    if (access === 'ok') return false;
    begin();
    set({ phase: 'ready', message: access === 'no-right' ? TEXTS.noRight : TEXTS.noSession });
    return true;
  };

  async function load(kind: ReadKind): Promise<void> {
    if (retired) return;
    if (withoutAccess()) {
      const { base } = store.getState();
      if (kind === 'reset' && base) set({ form: formOf(base), message: TEXTS.resetWithoutRight });
      return;
    }
    const op = begin();
    const before = store.getState();
    set({ phase: before.loaded ? 'reading' : 'loading' });
    let read: ReturnType<typeof readGuildOverviewResponse>;
    try {
      const outcome = await deps.request(`${path}/settings/overview`, { cache: 'no-store' });
      if (!live(op)) return;
      read = outcome.ok ? readGuildOverviewResponse(await outcome.json(), deps.guildId) : null;
    } catch {
      if (!live(op)) return;
      return set({ phase: 'ready', failure: TEXTS.thrown });
    }
    if (!live(op)) return;
    if (!read) return set({ phase: 'ready', failure: before.loaded ? TEXTS.refreshFailed : TEXTS.neverLoaded });
    const server = baseOf(read.overview);
    const loaded = { overview: read.overview, expected: read.expected };
    const current = store.getState();
    if (kind !== 'verify' || !current.base || !current.form) {
      return set({ phase: 'ready', loaded, base: server, form: formOf(server), failure: null, unknown: false, conflict: false, review: false, message: kind === 'reset' ? TEXTS.reset : null });
    }
    const changes = changedFields(current.base, current.form);
    const settled = Object.entries(changes).every(([field, value]) => Object.is(server[field as keyof OverviewValues], value));
    set({
      phase: 'ready',
      loaded,
      base: server,
      form: overServer(server, changes, current.form),
      failure: null,
      unknown: false,
      conflict: false,
      review: !settled,
      message: settled ? TEXTS.same : TEXTS.review,
    });
  }

  async function save(): Promise<void> {
    const state = store.getState();
    if (retired || !state.loaded || !state.base || !state.form || state.phase !== 'ready' || state.unknown || state.conflict || state.review) return;
    if (readGoal(state.form.boostGoal) === null || deps.access() !== 'ok') return;
    const patch = changedFields(state.base, state.form);
    if (Object.keys(patch).length === 0) return;
    if (patch.name === '') return set({ failure: TEXTS.emptyName });
    const op = begin();
    const shown = state.base;
    set({ phase: 'saving', unknown: true, failure: null, message: null });
    const unknown = () => set({ phase: 'ready', unknown: true, failure: TEXTS.unknown });
    try {
      const outcome = await deps.request(path, json({ overviewEdit: { patch, expected: state.loaded.expected } }));
      if (!live(op)) return;
      if (outcome.ok) {
        const confirmed = readGuildOverviewConfirmation(await outcome.json(), deps.guildId, patch);
        if (!live(op)) return;
        if (!confirmed) return unknown();
        const server = baseOf(confirmed.overview);
        set({ phase: 'ready', loaded: { overview: confirmed.overview, expected: confirmed.expected }, base: server, form: formOf(server), unknown: false, conflict: false, review: false, failure: null });
        return deps.onConfirmed(confirmed.overview, shown);
      }
      if (outcome.status === 409 && outcome.отказ?.error === 'guild-overview-conflict') return set({ phase: 'ready', unknown: false, conflict: true, failure: TEXTS.conflict });
      if (outcome.status >= 400 && outcome.status < 500 && outcome.status !== 408) {
        const text = текстКодаОтказа(outcome.отказ) ?? (outcome.status === 403 ? TEXTS.forbidden : outcome.status === 429 ? TEXTS.tooMany : TEXTS.refused);
        return set({ phase: 'ready', unknown: false, failure: text });
      }
      unknown();
    } catch {
      if (live(op)) unknown();
    }
  }

  function edit(change: Partial<OverviewForm>): void {
    const { form, phase } = store.getState();
    if (!form || phase === 'saving' || retired) return;
    set({ form: { ...form, ...change }, message: null });
  }

  const keepDraft = () => set({ review: false, message: TEXTS.kept });

  function accessChanged(): void {
    if (retired) return;
    if (deps.access() === 'ok') {
      if (!store.getState().loaded) void load('initial');
      else if (store.getState().message === TEXTS.noRight || store.getState().message === TEXTS.noSession) set({ message: null });
      return;
    }
    // Whatever was under way is dropped; an unsettled save stays unsettled.
    begin();
    set({ phase: 'ready', message: deps.access() === 'no-right' ? TEXTS.noRight : TEXTS.noSession });
  }

  const retire = () => {
    retired = true;
    begin();
  };

  return Object.assign(store, { load, save, edit, keepDraft, retire, accessChanged });
}
