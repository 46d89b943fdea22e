// The tag page's state: the saved settings and their revision, the draft, and a write whose answer
// was lost kept pending until a resolve settles it, so it is never repeated by itself.
import { createStore } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import { guildTagEditResolutionSchema, guildTagConfigSchema, guildTagSettingsSchema, type GuildTagConfig, type GuildTagSettings } from '../../../shared/wire/guildTag';

export const TAG_TEXTS = {
  loadRefused: 'Тег не загрузился. Повторите загрузку.',
  loadFailed: 'Тег не загрузился. Проверьте соединение и повторите.',
  verified: 'Актуальный тег загружен. Сверьте его с черновиком перед сохранением.',
  invalid: 'Проверьте настройки тега.',
  unknown: 'Результат сохранения неизвестен. Проверьте сохранённый тег.',
  resentRefused: 'Сохранение ещё не подтверждено. Проверьте актуальную версию тега.',
  refused: 'Тег не сохранён. Проверьте права, уровень и настройки.',
} as const;

const SAVE_REFUSALS: Record<string, string> = {
  'guild-tag-word-blocked': 'Тег содержит слово из списка запретов сервера. Выберите другие буквы.',
  'guild-tag-rename-too-soon': 'Буквы тега можно менять раз в 24 часа. Значок и цвет можно менять отдельно.',
  'guild-tag-unavailable': 'Тег нельзя включить. Проверьте уровень буста и ограничения модерации.',
  'guild-tag-perk-locked': 'Это украшение тега открывается на более высоком уровне буста. Уберите его или дождитесь бустов.',
};

export type TagDraft = Omit<GuildTagConfig, 'text'> & { text: string };
export const EMPTY_TAG_DRAFT: TagDraft = { text: '', icon: 'leaf', color: null, accent: null, letters: 'plain', font: 'обычный', enabled: false };

export interface TagPageState {
  phase: 'loading' | 'failed' | 'loaded';
  settings: GuildTagSettings | null;
  draft: TagDraft;
  busy: boolean;
  /** The write whose outcome is not known yet. */
  pending: { expectedRevision: number; config: GuildTagConfig } | null;
  /** A save answered with a conflict: the saved tag must be read before the next write. */
  needsCheck: boolean;
  review: boolean;
  error: string | null;
  notice: string | null;
  /** The next letter change still lies ahead, as of the last answer. */
  renameAhead: boolean;
}

type Request = (path: string, init?: RequestInit) => Promise<RequestOutcome>;
const ORDER = ['text', 'icon', 'color', 'accent', 'letters', 'font', 'enabled'] as const;
const sameConfig = (a: Partial<TagDraft> | null, b: Partial<TagDraft> | null): boolean => !!a && !!b && ORDER.every((key) => a[key] === b[key]);
const renameAhead = (settings: GuildTagSettings) => settings.renameAfter !== null && Date.parse(settings.renameAfter) > Date.now();
const draftOf = (settings: GuildTagSettings): TagDraft => (settings.config ? { ...settings.config } : { ...EMPTY_TAG_DRAFT });

export function tagFlags(state: TagPageState) {
  const parsed = guildTagConfigSchema.safeParse(state.draft);
  const saved = state.settings ? draftOf(state.settings) : null;
  const dirty = !!saved && !sameConfig(saved, state.draft);
  const error = parsed.success ? null : (parsed.error.issues[0]?.message ?? TAG_TEXTS.invalid);
  return { dirty, parsed: parsed.success ? parsed.data : null, error, unknown: state.pending !== null || state.needsCheck };
}

export function createTagEditor(guildId: string, request: Request, allowed: () => boolean) {
  const store = createStore<TagPageState>(() => ({ phase: 'loading', settings: null, draft: { ...EMPTY_TAG_DRAFT }, busy: false, pending: null, needsCheck: false, review: false, error: null, notice: null, renameAhead: false }));
  const base = `/api/guilds/${encodeURIComponent(guildId)}`;
  const set = (patch: Partial<TagPageState>) => store.setState(patch);
  let generation = 0;

  async function read(pending: TagPageState['pending']): Promise<{ tag: GuildTagSettings } | { error: string }> {
    try {
      const outcome = pending
        ? await request(`${base}/tag/resolve`, { method: 'POST', body: JSON.stringify({ expectedRevision: pending.expectedRevision }), headers: { 'content-type': 'application/json' } })
        : await request(`${base}/settings/tag`, { cache: 'no-store' });
      if (!outcome.ok) return { error: текстКодаОтказа(outcome.отказ) ?? TAG_TEXTS.loadRefused };
      const body = await outcome.json();
      if (pending) {
        const resolution = guildTagEditResolutionSchema.safeParse(body);
        const good = resolution.success && resolution.data.tag.guildId === guildId && resolution.data.retiredRevision === pending.expectedRevision && resolution.data.tag.revision > pending.expectedRevision;
        return good ? { tag: resolution.data.tag } : { error: TAG_TEXTS.loadRefused };
      }
      const answer = guildTagSettingsSchema.safeParse((body as { tag?: unknown } | null)?.tag);
      return answer.success && answer.data.guildId === guildId && answer.data.revision >= 1 ? { tag: answer.data } : { error: TAG_TEXTS.loadRefused };
    } catch {
      return { error: TAG_TEXTS.loadFailed };
    }
  }

  async function load(kind: 'reset' | 'verify' = 'reset'): Promise<void> {
    const mine = ++generation;
    const { pending, phase } = store.getState();
    set(phase === 'loaded' ? { busy: true, error: null } : { phase: 'loading', error: null });
    const got = await read(pending);
    if (mine !== generation) return;
    if ('error' in got) return set(store.getState().settings ? { busy: false, error: got.error } : { phase: 'failed', busy: false, error: got.error });
    const settled = pending !== null && sameConfig(got.tag.config, pending.config);
    const keep = kind === 'verify' && !settled;
    set({
      phase: 'loaded',
      busy: false,
      settings: got.tag,
      renameAhead: renameAhead(got.tag),
      pending: null,
      needsCheck: false,
      draft: keep ? store.getState().draft : draftOf(got.tag),
      review: keep,
      notice: keep ? TAG_TEXTS.verified : null,
      error: null,
    });
  }

  function edit(change: Partial<TagDraft>): void {
    const state = store.getState();
    if (!allowed() || state.phase !== 'loaded' || state.busy || state.review || tagFlags(state).unknown) return;
    set({ draft: { ...state.draft, ...change }, error: null, notice: null });
  }

  async function send(config: GuildTagConfig, expectedRevision: number, resend: boolean): Promise<boolean> {
    const mine = ++generation;
    set({ busy: true, pending: { expectedRevision, config }, error: null, notice: null });
    const keepPending = (error: string) => (mine === generation ? set({ busy: false, error }) : undefined, false);
    try {
      const outcome = await request(`${base}/tag`, { method: 'PUT', body: JSON.stringify({ expectedRevision, config }), headers: { 'content-type': 'application/json' } });
      if (mine !== generation) return false;
      const { status } = outcome;
      if (!outcome.ok && status >= 400 && status < 500 && status !== 408) {
        if (resend) return keepPending(TAG_TEXTS.resentRefused);
        const code = typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : '';
        if (code === 'forbidden' || code === 'unauthorized') return set({ busy: false, pending: null, settings: null, draft: { ...EMPTY_TAG_DRAFT }, phase: 'failed', error: TAG_TEXTS.refused }), false;
        const error = SAVE_REFUSALS[code] ?? текстКодаОтказа(outcome.отказ) ?? TAG_TEXTS.refused;
        return set({ busy: false, pending: null, needsCheck: code === 'guild-tag-conflict', error: code === 'guild-tag-conflict' ? TAG_TEXTS.unknown : error }), false;
      }
      if (!outcome.ok) return keepPending(TAG_TEXTS.unknown);
      const answer = guildTagSettingsSchema.safeParse(((await outcome.json()) as { tag?: unknown } | null)?.tag);
      if (mine !== generation) return false;
      if (!answer.success || answer.data.guildId !== guildId || answer.data.revision !== expectedRevision + 1 || !sameConfig(answer.data.config, config)) return keepPending(TAG_TEXTS.unknown);
      set({ busy: false, pending: null, settings: answer.data, renameAhead: renameAhead(answer.data), draft: draftOf(answer.data), review: false });
      return true;
    } catch {
      return mine === generation ? keepPending(TAG_TEXTS.unknown) : false;
    }
  }

  async function save(): Promise<boolean> {
    const state = store.getState();
    const flags = tagFlags(state);
    if (!allowed() || !state.settings || state.busy || flags.unknown || state.review) return false;
    if (!flags.parsed) return set({ error: flags.error }), false;
    if (sameConfig(flags.parsed, draftOf(state.settings))) return set({ draft: draftOf(state.settings) }), true;
    return send(flags.parsed, state.settings.revision, false);
  }

  function resend(): Promise<boolean> {
    const { pending, busy } = store.getState();
    return pending && !busy ? send(pending.config, pending.expectedRevision, true) : Promise.resolve(false);
  }

  const backToDraft = () => set({ review: false, notice: null });
  const retire = () => void (generation += 1);
  return Object.assign(store, { load, edit, save, resend, backToDraft, retire });
}
export type TagEditor = ReturnType<typeof createTagEditor>;
