// The access page's join settings under their revision: reads that replace or keep the draft, one
// save at a time with its refused, conflict, confirmed and unknown outcomes, the reset, and the merge
// that keeps the manager's changes over a newer server state. An answer whose read or write was
// retired (page closed, server or user changed, right lost) changes nothing.
import { createStore } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { guildJoinAdminViewSchema, guildJoinSettingsSchema, type GuildJoinSettings } from '../../../shared/wire/guildJoin';
import type { z } from 'zod';
import { keepMine, normalised, sameSettings } from './joinDraft';

export type JoinAdminView = z.infer<typeof guildJoinAdminViewSchema>;

export const JOIN_TEXTS = {
  unreadable: 'Ответ о настройках входа не подтверждён. Повторите проверку.',
  thrown: 'Настройки входа не загрузились. Черновик сохранён — повторите проверку.',
  review: 'Актуальные настройки получены. Сверьте изменения: оставьте свой черновик или сбросьте его.',
  invalidDraft: 'Проверьте текст правил, вопросов и вариантов ответа перед сохранением.',
  unconfirmed: 'Сохранение входа не подтверждено. Проверьте актуальные настройки перед повтором.',
  saved: 'Настройки входа сохранены.',
  conflict: 'Настройки входа изменил другой управляющий. Проверьте актуальные настройки, затем решите, какие изменения оставить.',
  invalid: 'Что-то в настройках не подошло: проверьте, что у вопросов и правил есть текст, а у выбора — хотя бы два варианта.',
  saveThrown: 'Исход сохранения входа неизвестен. Сначала проверьте актуальные настройки.',
  resetWithoutRight: 'Местный черновик сброшен. Проверка актуальных настроек сейчас недоступна.',
  kept: 'Ваши изменения оставлены. Теперь их можно сохранить.',
} as const;

export interface JoinEditorState {
  view: JoinAdminView | null;
  latest: JoinAdminView | null;
  draft: GuildJoinSettings | null;
  reading: boolean;
  writing: boolean;
  unknown: boolean;
  conflict: boolean;
  refusal: string | null;
  notice: string | null;
}

export interface JoinEditorDeps {
  guildId: string;
  request: (path: string, init?: RequestInit) => Promise<RequestOutcome>;
  /** Whether the member still may manage the server in a live session. */
  allowed: () => boolean;
}

export function joinFlags(state: JoinEditorState, allowed: boolean) {
  const dirty = !!state.view && !!state.draft && !sameSettings(state.draft, state.view.settings);
  const busy = state.reading || state.writing;
  return {
    dirty,
    busy,
    blocked: !allowed || !state.view || state.unknown || state.conflict,
    disabled: !allowed || !state.view || busy || state.unknown || state.conflict,
    // Only a read made after the draft's base gives something to merge over.
    mayKeepMine: (state.unknown || state.conflict) && !!state.latest && state.latest !== state.view,
  };
}

export const readJoinView = (body: unknown): JoinAdminView | null => {
  const parsed = guildJoinAdminViewSchema.safeParse(body);
  return parsed.success ? parsed.data : null;
};

export function createJoinEditor(deps: JoinEditorDeps) {
  const store = createStore<JoinEditorState>(() => ({ view: null, latest: null, draft: null, reading: false, writing: false, unknown: false, conflict: false, refusal: null, notice: null }));
  const set = (patch: Partial<JoinEditorState>) => store.setState(patch);
  const path = `/api/guilds/${encodeURIComponent(deps.guildId)}/join-settings`;
  let generation = 0;
  let reader: AbortController | null = null;
  let written: { settings: GuildJoinSettings; revision: number } | null = null;
  // A read asked for while a write runs is made once the write settles, so that a change told
  // during a lost save still settles it.
  let readAfterWrite = false;
  const live = (mine: number) => mine === generation && deps.allowed();

  async function load(mode: 'keep' | 'discard' = 'keep'): Promise<void> {
    if (store.getState().writing) return void (readAfterWrite = true);
    reader?.abort();
    const controller = new AbortController();
    reader = controller;
    const mine = generation;
    const current = () => live(mine) && reader === controller;
    set({ reading: true });
    let view: JoinAdminView | null;
    try {
      const outcome = await deps.request(path, { cache: 'no-store', signal: controller.signal });
      if (!current()) return;
      if (!outcome.ok) return set({ reading: false, refusal: текстНеЗагрузилось(outcome) });
      view = readJoinView(await outcome.json());
    } catch {
      if (current()) set({ reading: false, refusal: JOIN_TEXTS.thrown });
      return;
    }
    if (!current()) return;
    reader = null;
    if (!view) return set({ reading: false, refusal: JOIN_TEXTS.unreadable });
    const state = store.getState();
    if (state.writing) return set({ latest: view });
    const clean = !!state.view && !!state.draft && sameSettings(state.draft, state.view.settings);
    const landed = state.unknown && !!written && view.revision > written.revision && sameSettings(view.settings, written.settings);
    if (mode === 'discard' || !state.view || (clean && !state.unknown) || landed) {
      written = null;
      return set({ view, latest: view, draft: view.settings, reading: false, unknown: false, conflict: false, refusal: null, notice: null });
    }
    const moved = view.revision !== state.view.revision;
    set({ latest: view, reading: false, refusal: null, ...(moved || state.unknown ? { conflict: true, notice: JOIN_TEXTS.review } : {}) });
  }

  async function save(): Promise<boolean> {
    const saved = await write();
    if (readAfterWrite && !store.getState().writing) {
      readAfterWrite = false;
      void load();
    }
    return saved;
  }

  async function write(): Promise<boolean> {
    const state = store.getState();
    if (state.writing || !state.view || !state.draft || !deps.allowed() || state.unknown || state.conflict) return false;
    if (sameSettings(state.draft, state.view.settings)) return true;
    const parsed = guildJoinSettingsSchema.safeParse(normalised(state.draft));
    if (!parsed.success) return set({ refusal: JOIN_TEXTS.invalidDraft, notice: null }), false;
    reader?.abort();
    reader = null;
    const mine = ++generation;
    const sent = { settings: parsed.data, revision: state.view.revision };
    const draftAtStart = state.draft;
    written = sent;
    set({ writing: true, reading: false, unknown: true, refusal: null, notice: null });
    const unknown = (text: string) => (set({ writing: false, refusal: text }), false);
    try {
      const outcome = await deps.request(path, { method: 'PUT', body: JSON.stringify(sent), headers: { 'content-type': 'application/json' } });
      if (!live(mine)) return false;
      if (outcome.ok) {
        const view = readJoinView(await outcome.json());
        if (!live(mine)) return false;
        if (!view || view.revision <= sent.revision || !sameSettings(view.settings, sent.settings)) return unknown(JOIN_TEXTS.unconfirmed);
        const draft = store.getState().draft === draftAtStart ? view.settings : store.getState().draft;
        written = null;
        set({ view, latest: view, draft, writing: false, unknown: false, conflict: false, refusal: null, notice: JOIN_TEXTS.saved });
        return true;
      }
      const { status } = outcome;
      if (status < 400 || status >= 500 || status === 408) return unknown(JOIN_TEXTS.unconfirmed);
      written = null;
      const code = outcome.отказ?.error;
      if (code === 'conflict') return set({ writing: false, unknown: false, conflict: true, refusal: JOIN_TEXTS.conflict }), false;
      const text = code === 'invalid' ? JOIN_TEXTS.invalid : (текстКодаОтказа(outcome.отказ) ?? текстНеЗагрузилось(outcome));
      return set({ writing: false, unknown: false, refusal: text }), false;
    } catch {
      return live(mine) ? unknown(JOIN_TEXTS.saveThrown) : false;
    }
  }

  function edit(change: (settings: GuildJoinSettings) => GuildJoinSettings): void {
    const { draft } = store.getState();
    if (!draft) return;
    set({ draft: change(draft), notice: null });
  }

  function reset(): void {
    const state = store.getState();
    if (state.writing) return;
    if (!deps.allowed()) {
      if (state.view) set({ draft: state.view.settings, refusal: null, notice: JOIN_TEXTS.resetWithoutRight });
      return;
    }
    void load('discard');
  }

  function keepChanges(): void {
    const { view, draft, latest, unknown, conflict } = store.getState();
    if (!view || !draft || !latest || latest === view || !(unknown || conflict)) return;
    written = null;
    set({ draft: keepMine(view.settings, draft, latest.settings), view: latest, unknown: false, conflict: false, refusal: null, notice: JOIN_TEXTS.kept });
  }

  /** The view a short-address change answered with; the draft follows only while it is clean. */
  function replaceView(view: JoinAdminView): void {
    const state = store.getState();
    const clean = !state.view || !state.draft || sameSettings(state.draft, state.view.settings);
    set({ view, latest: view, ...(clean ? { draft: view.settings } : {}) });
  }

  /** Drops whatever runs: the page closed or the right went away. An unsettled save stays unsettled. */
  function retire(): void {
    generation += 1;
    reader?.abort();
    reader = null;
    set({ reading: false, writing: false });
  }

  return Object.assign(store, { load, save, edit, reset, keepChanges, replaceView, retire });
}
export type JoinEditor = ReturnType<typeof createJoinEditor>;
