// The limits tab outside React: the loaded configuration, the review of the draft's changes, the
// impact preview with its own one-minute deadline on a monotonic clock, and the two saves. A save
// whose outcome is unknown blocks every further save until a reload asked for by the operator.
import { createStore } from 'zustand';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { adminGrantState, type AdminGrantState } from '../../../services/api/adminGrant';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { changeDraft, EMPTY_DRAFT, useConsoleDrafts, type ConsoleDraft } from '../consoleDrafts';
import { BAD_DATA_TEXT } from '../useConsoleRead';
import { changesOf, takesImpactPath } from './limitsRules';
import { ceilingsConfigSchema, readImpactPreview, readImpactResult, type CeilingChange, type CeilingsConfig, type ImpactPreview } from './limitsWire';

export const PREVIEW_LIFE_MS = 60_000;
export const UNCONFIRMED_TEXT = 'Результат сохранения не подтверждён. Обновите данные и сверьте черновик перед повтором.';
const DRAFT_KEY = 'limits';

export interface LimitsState {
  config: CeilingsConfig | null;
  loadError: string | null;
  review: 'direct' | 'impact' | null;
  previewing: boolean;
  preview: ImpactPreview | null;
  expired: boolean;
  saving: boolean;
  error: string | null;
}

export interface LimitsSeams {
  read: (url: string) => Promise<RequestOutcome>;
  send: (url: string, method: 'PUT' | 'POST', body: unknown, signal?: AbortSignal) => Promise<RequestOutcome>;
  /** The signed-in operator's id, or null when there is none (or they are no longer an operator). */
  operator: () => string | null;
  now?: () => number;
  onSaved?: () => void;
}

interface Operation {
  active: boolean;
  operator: string;
  grant: AdminGrantState;
  deadline: number;
  changes: CeilingChange[];
  draft: ConsoleDraft | undefined;
  config: CeilingsConfig;
  controller: AbortController;
  timer: ReturnType<typeof setTimeout> | null;
}

const draftNow = (): ConsoleDraft | undefined => useConsoleDrafts.getState().drafts[DRAFT_KEY];

export function createLimitsEditor({ read, send, operator, now = () => performance.now(), onSaved }: LimitsSeams) {
  const store = createStore<LimitsState>(() => ({ config: null, loadError: null, review: null, previewing: false, preview: null, expired: false, saving: false, error: null }));
  let operation: Operation | null = null;
  let loads = 0;

  const unknown = () => (draftNow() ?? EMPTY_DRAFT).unknown;
  const setUnknown = (value: boolean) => changeDraft(DRAFT_KEY, (draft) => ({ ...draft, unknown: value }));

  function cancel(): void {
    if (operation) {
      operation.active = false;
      operation.controller.abort();
      if (operation.timer) clearTimeout(operation.timer);
    }
    operation = null;
    store.setState({ previewing: false, preview: null, expired: false, error: null, saving: false });
  }

  const valid = (op: Operation) =>
    op.active && op === operation && operator() === op.operator && adminGrantState() === op.grant && draftNow() === op.draft && store.getState().config === op.config;

  async function load(confirmUnknown = false): Promise<void> {
    const mine = ++loads;
    const outcome = await read('/api/admin/ceilings');
    const body = outcome.ok ? await outcome.json() : null;
    if (mine !== loads) return;
    if (!outcome.ok) return store.setState({ loadError: текстНеЗагрузилось(outcome) });
    const parsed = ceilingsConfigSchema.safeParse(body);
    if (!parsed.success) return store.setState({ loadError: BAD_DATA_TEXT });
    store.setState({ config: parsed.data, loadError: null });
    if (confirmUnknown) setUnknown(false);
  }

  /** Typing into a cell drops any preview: it was counted for other numbers. */
  function type(cell: string, text: string): void {
    cancel();
    changeDraft(DRAFT_KEY, (draft) => ({ ...draft, values: { ...draft.values, [cell]: text } }));
  }

  function current(): { changes: CeilingChange[]; invalid: boolean } {
    const { config } = store.getState();
    return config ? changesOf(config, (draftNow() ?? EMPTY_DRAFT).values) : { changes: [], invalid: false };
  }

  async function startPreview(): Promise<void> {
    cancel();
    const { config } = store.getState();
    if (!config) return;
    store.setState({ review: 'impact' });
    const me = operator();
    if (me === null) return store.setState({ error: 'Подтвердите доступ к панели и снова проверьте изменения.' });
    const { changes } = current();
    const op: Operation = { active: true, operator: me, grant: adminGrantState(), deadline: now() + PREVIEW_LIFE_MS, changes, draft: draftNow(), config, controller: new AbortController(), timer: null };
    operation = op;
    store.setState({ previewing: true });
    const outcome = await send('/api/admin/ceilings/impact-preview', 'POST', { changes }, op.controller.signal);
    const body = outcome.ok ? await outcome.json() : null;
    if (!valid(op)) return;
    store.setState({ previewing: false });
    if (!outcome.ok) return store.setState({ error: outcome.status === 404 ? 'Предпросмотр влияния недоступен на этом сервере. Сохранение не выполнялось.' : текстНеЗагрузилось(outcome) });
    const preview = readImpactPreview(body, changes, config);
    if (!preview) return store.setState({ error: BAD_DATA_TEXT });
    const left = op.deadline - now();
    if (left <= 0) return store.setState({ expired: true });
    // The service's own expiry plays no part: the minute counts from the start of the preview.
    op.timer = setTimeout(() => op === operation && store.setState({ preview: null, expired: true }), left);
    store.setState({ preview });
  }

  async function apply(reason: string): Promise<void> {
    const state = store.getState();
    const op = operation;
    const trimmed = reason.trim();
    if (state.saving || unknown() || !state.config?.canEdit || !state.preview?.canApply || !op || !valid(op) || trimmed.length < 3 || trimmed.length > 300) return;
    if (!takesImpactPath(op.changes, state.config)) return;
    if (now() >= op.deadline) {
      cancel();
      return store.setState({ expired: true });
    }
    const preview = state.preview;
    setUnknown(true);
    // Marking the outcome unknown is this operation's own change of the draft.
    op.draft = draftNow();
    store.setState({ saving: true, error: null });
    const outcome = await send('/api/admin/ceilings/impact-apply', 'POST', { impactEdit: { previewToken: preview.previewToken, changes: op.changes, reason: trimmed } }, op.controller.signal);
    const body = outcome.ok ? await outcome.json() : null;
    if (!valid(op)) return;
    if (!outcome.ok) {
      const lost = outcome.status === 0 || outcome.status >= 500;
      if (!lost) setUnknown(false);
      cancel();
      return store.setState({ error: lost ? UNCONFIRMED_TEXT : outcome.status === 409 ? 'Предпросмотр устарел или значения уже изменились. Обновите данные и проверьте влияние заново.' : текстНеЗагрузилось(outcome) });
    }
    if (!readImpactResult(body, preview)) {
      cancel();
      return store.setState({ error: UNCONFIRMED_TEXT });
    }
    settle(op.changes);
  }

  /** The confirmed values become the ones in force; the draft and its unknown mark go. */
  function settle(changes: readonly CeilingChange[]): void {
    const { config } = store.getState();
    cancel();
    if (config) {
      const потолки = structuredClone(config.потолки);
      for (const change of changes) потолки[change.ключ][change.уровень] = change.значение;
      store.setState({ config: { ...config, потолки } });
    }
    changeDraft(DRAFT_KEY, () => EMPTY_DRAFT);
    store.setState({ review: null });
    onSaved?.();
    void load();
  }

  async function saveDirect(): Promise<void> {
    const state = store.getState();
    const { changes, invalid } = current();
    if (state.saving || changes.length === 0 || invalid || unknown() || !state.config) return;
    const config = state.config;
    setUnknown(true);
    store.setState({ saving: true, error: null });
    const outcome = await send('/api/admin/ceilings', 'PUT', { правки: changes });
    const body = outcome.ok ? await outcome.json() : null;
    store.setState({ saving: false });
    if (!outcome.ok) {
      if (outcome.status !== 0 && outcome.status < 500) setUnknown(false);
      const reasons = (outcome.отказ?.причины ?? null) as unknown;
      return store.setState({ error: Array.isArray(reasons) && reasons.every((item) => typeof item === 'string') ? reasons.join(' ') : текстНеЗагрузилось(outcome) });
    }
    const merged = ceilingsConfigSchema.safeParse({ ...config, потолки: { ...config.потолки, ...((body as { потолки?: unknown } | null)?.потолки as object) } });
    if (!merged.success || !changes.every((change) => merged.data.потолки[change.ключ]?.[change.уровень] === change.значение)) return store.setState({ error: UNCONFIRMED_TEXT });
    store.setState({ config: merged.data });
    settle([]);
  }

  return {
    store,
    load: () => void load(),
    /** "Обновить данные и сверить черновик": a reload that, once it succeeds, settles the unknown mark. */
    refresh: () => {
      cancel();
      store.setState({ review: null });
      void load(true);
    },
    type,
    current,
    review: () => {
      const { config } = store.getState();
      const { changes, invalid } = current();
      if (!config || changes.length === 0 || invalid) return;
      if (takesImpactPath(changes, config)) void startPreview();
      else store.setState({ review: 'direct' });
    },
    back: () => {
      cancel();
      store.setState({ review: null });
    },
    reset: () => {
      cancel();
      changeDraft(DRAFT_KEY, (draft) => ({ ...EMPTY_DRAFT, unknown: draft.unknown }));
    },
    recount: () => void startPreview(),
    apply: (reason: string) => void apply(reason),
    saveDirect: () => void saveDirect(),
    unknown,
    dropPreview: cancel,
    retire: () => {
      loads += 1;
      cancel();
    },
  };
}
