// The worn-tag chooser's state: the options page by page, the selection with its revision, and a
// choice kept in the card store until its outcome is known, so a timed-out one is settled later.
import { createStore } from 'zustand/vanilla';
import { forgetTagChoice, rememberTagChoice, useServerTagCard, type TagChoiceRequest } from '../../kit/serverTagCard';
import type { RequestOutcome } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { wearOwnGuildTag } from '../../store';
import { guildTagOptionsReceiptSchema, guildTagResolutionReceiptSchema, publicGuildTagSchema, wornGuildTagReceiptSchema, type GuildTagOption, type PublicGuildTag, type WornGuildTag } from '../../shared/wire/guildTag';

export const CHOICE_TEXTS = {
  optionsFailed: 'Список тегов не загрузился. Повторите загрузку.',
  selectionFailed: 'Не удалось проверить выбранный тег.',
  unsettled: 'Не удалось проверить тег. Обновите данные или отложите проверку.',
  confirmed: 'Актуальный выбор подтверждён.',
  other: 'Сейчас сохранён другой выбор. Выберите нужный тег ещё раз.',
  unknown: 'Результат сохранения не подтверждён. Проверьте выбранный тег.',
  conflict: 'Выбор изменился на другом устройстве — показываем актуальный.',
} as const;

const REFUSALS: Record<string, string> = {
  'guild-tag-version-exhausted': 'Другой тег сейчас выбрать нельзя. Можно снять текущий тег.',
  'guild-tag-identity-restricted': 'Смена оформления профиля ограничена. Текущий тег можно снять.',
  'guild-tag-unavailable': 'Этот тег недоступен. Обновите список серверов.',
};
export const MAX_REVISION = 2 ** 31 - 1;

export interface ChoiceState {
  loading: boolean;
  options: GuildTagOption[] | null;
  next: string | null;
  selection: WornGuildTag | null;
  busy: boolean;
  error: string | null;
  notice: string | null;
}

type Request = (path: string, init?: RequestInit) => Promise<RequestOutcome>;
const json = (body: unknown): RequestInit => ({ method: body === undefined ? 'GET' : 'POST', body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const sameChoice = (a: TagChoiceRequest['choice'], b: TagChoiceRequest['choice']) => (a === null ? b === null : b !== null && a.guildId === b.guildId && a.identityVersion === b.identityVersion);

/** The pending choice of this person, if any. */
export const pendingFor = (actor: string) => {
  const pending = useServerTagCard.getState().tagPending;
  return pending && pending.actor === actor ? pending : null;
};

/** The tag a settled selection puts beside the name: the selected one while it is active, else none. */
export function wornTagOf(selection: WornGuildTag, before: unknown): PublicGuildTag | null {
  const selected = selection.status === 'active' ? selection.selected : null;
  if (!selected) return null;
  // The selection does not carry the tag's own revision: the known one is kept for the same tag,
  // else it is the lowest, so that any later word on the tag wins over it.
  const known = publicGuildTagSchema.safeParse(before);
  const same = known.success && known.data.guildId === selected.guildId && known.data.identityVersion === selected.identityVersion;
  return { guildId: selected.guildId, identityVersion: selected.identityVersion, revision: same ? known.data.revision : 1, config: selected.config };
}

const settle = (actor: string, selection: WornGuildTag) => wearOwnGuildTag(actor, wornTagOf(selection, useSession.getState().user?.guildTag));

export function createTagChoice(actor: string, request: Request) {
  const store = createStore<ChoiceState>(() => ({ loading: true, options: null, next: null, selection: null, busy: false, error: null, notice: null }));
  const set = (patch: Partial<ChoiceState>) => store.setState(patch);
  let generation = 0;

  async function readOptions(after: string | null): Promise<{ items: GuildTagOption[]; next: string | null } | string> {
    try {
      const outcome = await request(`/api/me/guild-tags${after ? `?after=${encodeURIComponent(after)}` : ''}`, { cache: 'no-store' });
      if (!outcome.ok) return outcome.status === 0 ? CHOICE_TEXTS.optionsFailed : текстНеЗагрузилось(outcome);
      const page = guildTagOptionsReceiptSchema.safeParse(await outcome.json());
      return page.success ? page.data : CHOICE_TEXTS.optionsFailed;
    } catch {
      return CHOICE_TEXTS.optionsFailed;
    }
  }

  async function readSelection(): Promise<{ selection: WornGuildTag; notice: string | null } | string> {
    const pending = pendingFor(actor);
    try {
      if (!pending) {
        const outcome = await request('/api/me/guild-tag', { cache: 'no-store' });
        if (!outcome.ok) return outcome.status === 0 ? CHOICE_TEXTS.selectionFailed : текстНеЗагрузилось(outcome);
        const read = wornGuildTagReceiptSchema.safeParse(((await outcome.json()) as { selection?: unknown } | null)?.selection);
        return read.success ? { selection: read.data, notice: null } : CHOICE_TEXTS.unsettled;
      }
      const outcome = await request('/api/me/guild-tag/resolve', json({ expectedRevision: pending.request.expectedRevision }));
      if (!outcome.ok) return outcome.status === 0 ? CHOICE_TEXTS.selectionFailed : текстНеЗагрузилось(outcome);
      const read = guildTagResolutionReceiptSchema.safeParse(await outcome.json());
      if (!read.success || read.data.retiredRevision !== pending.request.expectedRevision || read.data.selection.revision <= pending.request.expectedRevision) return CHOICE_TEXTS.unsettled;
      forgetTagChoice(pending);
      settle(actor, read.data.selection);
      return { selection: read.data.selection, notice: sameChoice(read.data.selection.choice, pending.request.choice) ? CHOICE_TEXTS.confirmed : CHOICE_TEXTS.other };
    } catch {
      return CHOICE_TEXTS.selectionFailed;
    }
  }

  async function load(): Promise<void> {
    const mine = ++generation;
    set({ loading: true, error: null });
    const [options, selection] = await Promise.all([readOptions(null), readSelection()]);
    if (mine !== generation) return;
    const error = typeof options === 'string' ? options : typeof selection === 'string' ? selection : null;
    set({
      loading: false,
      error,
      ...(typeof options === 'string' ? {} : { options: options.items, next: options.next }),
      ...(typeof selection === 'string' ? {} : { selection: selection.selection, notice: selection.notice }),
    });
  }

  async function more(): Promise<void> {
    const { next, options, busy } = store.getState();
    if (!next || !options || busy) return;
    const mine = generation;
    const page = await readOptions(next);
    if (mine !== generation) return;
    if (typeof page === 'string') return set({ error: page });
    set({ options: [...options, ...page.items.filter((item) => !options.some((known) => known.guildId === item.guildId))], next: page.next });
  }

  async function send(body: TagChoiceRequest, fresh: boolean): Promise<void> {
    const record = rememberTagChoice(actor, body);
    if (!record) return;
    const mine = ++generation;
    set({ busy: true, error: null, notice: null });
    const unknown = () => mine === generation && set({ busy: false, error: CHOICE_TEXTS.unknown });
    try {
      const outcome = await request('/api/me/guild-tag', { ...json(body), method: 'PUT' });
      if (mine !== generation) return;
      if (!outcome.ok && outcome.status >= 400 && outcome.status < 500 && outcome.status !== 408) {
        if (!fresh) return void unknown();
        forgetTagChoice(record);
        const code = typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : '';
        const error = code === 'guild-tag-choice-conflict' || outcome.status === 409 ? CHOICE_TEXTS.conflict : (REFUSALS[code] ?? текстНеЗагрузилось(outcome));
        set({ busy: false, error });
        if (code !== 'guild-tag-version-exhausted') await load().then(() => set({ error }));
        return;
      }
      if (!outcome.ok) return void unknown();
      const read = wornGuildTagReceiptSchema.safeParse(((await outcome.json()) as { selection?: unknown } | null)?.selection);
      if (mine !== generation) return;
      const atCeiling = body.expectedRevision === MAX_REVISION && body.choice === null;
      const revisionFits = (saved: number) => saved === body.expectedRevision + 1 || (body.choice !== null && saved === body.expectedRevision) || (atCeiling && saved === MAX_REVISION);
      if (!read.success || !sameChoice(read.data.choice, body.choice) || !revisionFits(read.data.revision)) return void unknown();
      forgetTagChoice(record);
      settle(actor, read.data);
      set({ busy: false, selection: read.data, error: null });
    } catch {
      unknown();
    }
  }

  function choose(choice: TagChoiceRequest['choice']): Promise<void> {
    const { selection, busy } = store.getState();
    if (!selection || busy || pendingFor(actor) || (choice !== null && (!selection.canWear || selection.revision >= MAX_REVISION))) return Promise.resolve();
    return send({ expectedRevision: selection.revision, choice }, true);
  }

  function resend(): Promise<void> {
    const pending = pendingFor(actor);
    return pending && !store.getState().busy ? send(pending.request, false) : Promise.resolve();
  }

  const retire = () => void (generation += 1);
  return Object.assign(store, { load, more, choose, resend, retire });
}
export type TagChoice = ReturnType<typeof createTagChoice>;
