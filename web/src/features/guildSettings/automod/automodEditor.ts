// The automod page's state: the loaded rules and their fingerprint, the form, one request at a time,
// and the unknown and conflict states that block saving until the manager checked the server.
import { createStore } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { formOfRules, parseForm, readAutomodAnswer, rebaseForm, sameRules, type AutomodAnswer, type AutomodFormValues } from './automodForm';

export const AUTOMOD_TEXTS = {
  loadInvalid: 'Правила не загрузились. Не меняйте защиту вслепую — повторите загрузку.',
  loadFailed: 'Не удалось связаться с сервером. Повторите загрузку правил.',
  unknownRefusal: 'Исход записи неизвестен — сначала проверьте сохранение.',
  conflictRefusal: 'Правила уже изменились — сначала сверьте изменения.',
  forbidden: 'Право «Управлять сервером» больше недоступно. Черновик сохранён.',
  tooMany: 'Слишком много правок. Подождите и повторите сохранение.',
  refused: 'Сервер отклонил правила. Проверьте списки и пределы; черновик сохранён.',
  savedUnchecked: 'Списки сохранены. Проверка применения строк недоступна.',
  savedIgnored: 'Списки сохранены. Некоторые строки не применяются.',
  saved: 'Правила сохранены.',
  unknown: 'Исход сохранения неизвестен. Черновик сохранён. Перед новой записью нажмите «Проверить сохранение» и сверьте правила на сервере.',
  conflict: 'Другой управляющий изменил правила после вашей загрузки. Черновик оставлен. Сверьте актуальные значения перед новой записью или нажмите «Сброс», чтобы принять их.',
  refreshInvalid: 'Актуальные правила не загрузились. Черновик сохранён — повторите проверку позже.',
  refreshFailed: 'Не удалось загрузить актуальные правила. Черновик сохранён.',
  same: 'Правила на сервере совпадают с черновиком.',
} as const;

export interface AutomodState {
  phase: 'loading' | 'failed' | 'loaded';
  server: AutomodAnswer | null;
  form: AutomodFormValues | null;
  busy: boolean;
  unknown: boolean;
  conflict: boolean;
  refusal: string | null;
  message: string | null;
  failure: string | null;
  /** The server's rules shown beside a rebased draft. */
  compared: AutomodAnswer | null;
}

type Request = (path: string, init?: RequestInit) => Promise<RequestOutcome>;

export function automodFlags(state: AutomodState) {
  const parsed = state.server && state.form ? parseForm(state.form, state.server) : null;
  const dirty = !!state.server && !!state.form && JSON.stringify(state.form) !== JSON.stringify(formOfRules(state.server));
  const invalid = !parsed || Object.keys(parsed.errors).length > 0;
  return { dirty, invalid, errors: parsed?.errors ?? {}, rules: parsed?.rules ?? null };
}

export function createAutomodEditor(guildId: string, request: Request, allowed: () => boolean) {
  const store = createStore<AutomodState>(() => ({ phase: 'loading', server: null, form: null, busy: false, unknown: false, conflict: false, refusal: null, message: null, failure: null, compared: null }));
  const path = `/api/guilds/${encodeURIComponent(guildId)}/automod`;
  let generation = 0;
  const set = (patch: Partial<AutomodState>) => store.setState(patch);

  async function fetchRules(mine: number): Promise<{ answer: AutomodAnswer | null; failed: boolean } | null> {
    try {
      const outcome = await request(path, { cache: 'no-store' });
      if (mine !== generation) return null;
      if (!outcome.ok) return { answer: null, failed: true };
      const answer = readAutomodAnswer(await outcome.json(), store.getState().server?.limits);
      return mine !== generation ? null : { answer, failed: false };
    } catch {
      return mine !== generation ? null : { answer: null, failed: true };
    }
  }

  async function load(): Promise<void> {
    const mine = ++generation;
    set({ phase: 'loading', failure: null });
    const got = await fetchRules(mine);
    if (!got) return;
    if (!got.answer) return set({ phase: 'failed', failure: got.failed ? AUTOMOD_TEXTS.loadFailed : AUTOMOD_TEXTS.loadInvalid });
    set({ phase: 'loaded', server: got.answer, form: formOfRules(got.answer), unknown: false, conflict: false, refusal: null, message: null, compared: null });
  }

  function edit(change: Partial<AutomodFormValues>): void {
    const state = store.getState();
    if (!allowed() || state.phase !== 'loaded' || state.busy || !state.form) return;
    set({ form: { ...state.form, ...change }, refusal: state.unknown ? AUTOMOD_TEXTS.unknown : state.conflict ? AUTOMOD_TEXTS.conflict : null, message: null });
  }

  function rebaseOnto(current: AutomodAnswer, prefix: string, patch: Partial<AutomodState> = {}) {
    const state = store.getState();
    if (!state.server || !state.form) return;
    const { form, note } = rebaseForm(formOfRules(state.server), state.form, formOfRules(current), prefix);
    set({ server: current, form, message: note, compared: current, conflict: false, ...patch });
  }

  async function save(): Promise<boolean> {
    const state = store.getState();
    const flags = automodFlags(state);
    if (!allowed() || state.phase !== 'loaded' || state.busy || !flags.dirty || flags.invalid || !flags.rules || !state.server) return false;
    if (state.unknown) return set({ refusal: AUTOMOD_TEXTS.unknownRefusal }), false;
    if (state.conflict) return set({ refusal: AUTOMOD_TEXTS.conflictRefusal }), false;
    const mine = ++generation;
    const sent = flags.rules;
    const server = state.server;
    set({ busy: true, unknown: true, refusal: null, message: null });
    const keepUnknown = () => (set({ busy: false, unknown: true, refusal: AUTOMOD_TEXTS.unknown }), false);
    try {
      const body = { words: sent.words.join('\n'), allow: sent.allow.join('\n'), mentionLimit: sent.mentionLimit, timeoutSecs: sent.timeoutSecs, expected: server.expected };
      const outcome = await request(path, { method: 'PUT', body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
      if (mine !== generation) return false;
      if (!outcome.ok) {
        const { status } = outcome;
        if (status < 400 || status >= 500 || status === 408) return keepUnknown();
        if (status === 409) {
          const current = readAutomodAnswer(outcome.отказ?.current, server.limits);
          if (current) return rebaseOnto(current, 'Правила изменил другой управляющий.', { busy: false, unknown: false }), false;
          return set({ busy: false, unknown: false, conflict: true, refusal: AUTOMOD_TEXTS.conflict }), false;
        }
        return set({ busy: false, unknown: false, refusal: status === 403 ? AUTOMOD_TEXTS.forbidden : status === 429 ? AUTOMOD_TEXTS.tooMany : AUTOMOD_TEXTS.refused }), false;
      }
      const answer = readAutomodAnswer(await outcome.json(), server.limits);
      if (mine !== generation) return false;
      if (!answer || !sameRules(answer, sent)) return keepUnknown();
      const ignored = answer.ignored;
      const message = !ignored ? AUTOMOD_TEXTS.savedUnchecked : ignored.words.length + ignored.allow.length > 0 ? AUTOMOD_TEXTS.savedIgnored : AUTOMOD_TEXTS.saved;
      set({ busy: false, server: answer, form: formOfRules(answer), unknown: false, conflict: false, refusal: null, message, compared: null });
      return true;
    } catch {
      return mine === generation ? keepUnknown() : false;
    }
  }

  async function refresh(mode: 'verify' | 'reset'): Promise<void> {
    const state = store.getState();
    if (state.busy || state.phase !== 'loaded') return;
    const mine = ++generation;
    set({ busy: true });
    const got = await fetchRules(mine);
    if (!got) return;
    if (!got.answer) return set({ busy: false, refusal: got.failed ? AUTOMOD_TEXTS.refreshFailed : AUTOMOD_TEXTS.refreshInvalid });
    const current = got.answer;
    if (mode === 'reset') {
      const unknown = store.getState().unknown;
      return set({ busy: false, server: current, form: formOfRules(current), conflict: false, refusal: unknown ? AUTOMOD_TEXTS.unknown : null, message: null, compared: null });
    }
    const now = store.getState();
    const parsed = now.form ? parseForm(now.form, current) : null;
    if (parsed && Object.keys(parsed.errors).length === 0 && sameRules(parsed.rules, current)) {
      return set({ busy: false, server: current, form: formOfRules(current), unknown: false, conflict: false, refusal: null, message: AUTOMOD_TEXTS.same, compared: null });
    }
    rebaseOnto(current, 'Актуальные правила загружены.', { busy: false, unknown: false, refusal: null });
  }

  const retire = () => {
    generation += 1;
  };

  return Object.assign(store, { load, edit, save, refresh, retire });
}
export type AutomodEditor = ReturnType<typeof createAutomodEditor>;
