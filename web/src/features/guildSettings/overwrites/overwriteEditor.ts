// The state of one overwrite editor: the server list and its draft, one selected target, saves that
// name the rule they replace, and "Сброс". Answers for an older load, a closed editor or another
// selected target are ignored.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import {
  CONFLICT_TEXT, EVERYONE, SAVE_FAILED_TEXT, isDirty, readRuleList, ruleOf, sameTarget, saveRefusalText, withBit, withRule,
  type BitChoice, type Rule, type Scope, type Target,
} from './overwriteRules';

export { CONFLICT_TEXT };

export interface EditorState {
  server: Rule[] | null;
  draft: Rule[];
  selected: Target | null;
  busy: boolean;
  loading: boolean;
  failure: boolean;
  refusal: string | null;
}

export interface EditorDeps {
  scope: Scope;
  read: () => Promise<RequestOutcome>;
  write: (target: Target, body: { allow: number; deny: number; expected: { allow: number; deny: number } | null }) => Promise<RequestOutcome>;
  /** Whether a role still exists in the server. */
  roleExists: (id: string) => boolean;
  isCurrent: () => boolean;
}

export interface OverwriteEditor {
  store: StoreApi<EditorState>;
  load(): Promise<void>;
  /** False when refused: a dirty rule must be saved or reset first, and nothing switches while busy. */
  select(target: Target): boolean;
  remove(target: Target): boolean;
  setBit(bit: number, choice: BitChoice): void;
  save(): Promise<void>;
  reset(): Promise<void>;
  dirty(): boolean;
  close(): void;
}

const GONE_ROLE = 'Роль уже недоступна. Нажмите «Сброс», чтобы загрузить актуальные правила.';
const UNCONFIRMED = 'Сервер не подтвердил сохранённые права. Черновик сохранён. Нажмите «Сброс», чтобы проверить актуальное правило.';

export function createOverwriteEditor(deps: EditorDeps): OverwriteEditor {
  const store = createStore<EditorState>()(() => ({ server: null, draft: [], selected: null, busy: false, loading: false, failure: false, refusal: null }));
  const set = (patch: Partial<EditorState>) => store.setState(patch);
  const get = () => store.getState();
  let generation = 0;
  let closed = false;
  const live = (mine: number) => !closed && mine === generation && deps.isCurrent();
  const dirty = () => get().server !== null && isDirty(get().server!, get().draft, get().selected);
  const mayMove = () => !get().busy && !dirty();

  async function readList(): Promise<{ list: Rule[] | null; outcome: RequestOutcome } | null> {
    const mine = generation;
    const outcome = await deps.read();
    if (!live(mine)) return null;
    const list = outcome.ok ? readRuleList(await outcome.json().catch(() => null)) : null;
    return live(mine) ? { list, outcome } : null;
  }

  return {
    store,
    dirty,
    async load() {
      generation += 1;
      set({ server: null, draft: [], selected: null, busy: false, loading: true, failure: false, refusal: null });
      const got = await readList();
      if (!got) return;
      if (!got.list) return set({ loading: false, failure: true });
      set({ server: got.list, draft: got.list, selected: EVERYONE, loading: false });
    },
    select(target) {
      if (get().server === null || !mayMove()) return false;
      set({ selected: target, refusal: null });
      return true;
    },
    remove(target) {
      if (get().server === null || (!sameTarget(get().selected, target) && !mayMove()) || get().busy) return false;
      set({ selected: target, refusal: null, draft: withRule(get().draft, target, { allow: 0, deny: 0 }) });
      return true;
    },
    setBit(bit, choice) {
      const { server, selected, busy, draft } = get();
      if (!server || !selected || busy) return;
      set({ draft: withBit(draft, selected, bit, choice) });
    },
    async save() {
      const { server, selected, draft } = get();
      if (!server || !selected || get().busy || !dirty()) return;
      if (selected.type === 'role' && !sameTarget(selected, EVERYONE) && !deps.roleExists(selected.id)) return set({ refusal: GONE_ROLE });
      const rule = ruleOf(draft, selected);
      const stored = ruleOf(server, selected);
      const sent = { allow: rule?.allow ?? 0, deny: rule?.deny ?? 0 };
      const mine = generation;
      set({ busy: true, refusal: null });
      let outcome: RequestOutcome;
      try {
        outcome = await deps.write(selected, { ...sent, expected: stored ? { allow: stored.allow, deny: stored.deny } : null });
      } catch {
        if (live(mine)) set({ busy: false, refusal: SAVE_FAILED_TEXT });
        return;
      }
      if (!live(mine) || !sameTarget(get().selected, selected)) return;
      if (!outcome.ok) return set({ busy: false, refusal: saveRefusalText(outcome.status, outcome.отказ, deps.scope) });
      const body = (await outcome.json().catch(() => null)) as { ok?: unknown; allow?: unknown; deny?: unknown } | null;
      if (!live(mine)) return;
      if (body?.ok !== true || body.allow !== sent.allow || body.deny !== sent.deny) return set({ busy: false, refusal: UNCONFIRMED });
      if (selected.type === 'role' && !sameTarget(selected, EVERYONE) && !deps.roleExists(selected.id)) {
        return set({ busy: false, refusal: 'Роль уже недоступна. Обновите правила кнопкой «Сброс».' });
      }
      const emptied = sent.allow === 0 && sent.deny === 0;
      set({ busy: false, server: get().draft, ...(emptied ? { selected: EVERYONE } : {}) });
    },
    async reset() {
      if (get().busy) return;
      set({ busy: true });
      const mine = generation;
      const got = await readList();
      if (!got || !live(mine)) return;
      if (!got.list) {
        return set({ busy: false, refusal: got.outcome.ok ? 'Актуальные правила не загрузились. Черновик сохранён — повторите «Сброс» позже.' : 'Актуальные правила не загрузились. Черновик сохранён — проверьте связь.' });
      }
      const selected = get().selected;
      const keep = selected && (sameTarget(selected, EVERYONE) || ruleOf(got.list, selected));
      set({ busy: false, refusal: null, server: got.list, draft: got.list, selected: keep ? selected : EVERYONE, failure: false });
    },
    close() {
      closed = true;
    },
  };
}
