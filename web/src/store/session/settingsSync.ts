// The save queue of account settings: changes within a short window go as one PATCH, at most one
// batch waits and one is in flight, a failure restores what the user had, and an outcome in doubt
// stops further saves until reload instead of guessing.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { useSession } from '../../services/session/useSession';

export type SettingsIssue = 'busy' | 'input' | 'unknown' | 'leaving' | 'local';
export type SaveOutcome = Pick<RequestOutcome, 'ok' | 'status'> & { settingsIssue?: SettingsIssue; отказ?: RequestOutcome['отказ'] };

export const SAVE_TEXTS: Readonly<Record<SettingsIssue, string>> = {
  busy: 'Сохранение занято. Эти изменения не отправлены. Дождитесь результата предыдущих изменений.',
  input: 'Эти изменения слишком велики или имеют неверный формат. Они не отправлены.',
  unknown: 'Сохранение не подтверждено. Автоматического повтора нет. Перезагрузите приложение и проверьте настройки перед следующей правкой.',
  leaving: 'Последние изменения не отправлены: предыдущее сохранение ещё не завершено. Проверьте настройки после возвращения.',
  local: 'Не удалось применить изменения в приложении. Обновите настройки перед следующей попыткой.',
};

const STATUS: Record<SettingsIssue, number> = { unknown: 0, input: 413, busy: 409, leaving: 409, local: 409 };
const issue = (kind: SettingsIssue): SaveOutcome => ({ ok: false, status: STATUS[kind], settingsIssue: kind });
const WAITERS = 32;
const GATHER_MS = 350;
const GATHER_MAX_MS = 1500;
const DEADLINE_MS = 20_000;

interface Batch {
  патч: Record<string, unknown>;
  было: Record<string, unknown>;
  ждут: ((outcome: SaveOutcome) => void)[];
  начата: number;
  чей: string;
  безОтката: Set<string>;
  готоваВ: number;
  timer: ReturnType<typeof setTimeout> | null;
}

let waiting: Batch | null = null;
let flying: Batch | null = null;
let doubt: string | null = null;
// The values of the save whose outcome is in doubt, for the screens that show them as unconfirmed.
let doubtPatch: Record<string, unknown> = {};
let insideAccepted = false;

/** The limits of a settings patch: plain JSON of bounded size and depth. */
export function patchValid(value: unknown): boolean {
  let count = 0;
  let bytes = 0;
  const walk = (item: unknown, depth: number): boolean => {
    count += 1;
    if (count > 8192 || depth > 8) return false;
    if (item === null || typeof item === 'boolean') return (bytes += 5) > 0;
    if (typeof item === 'number') return Number.isFinite(item) && (bytes += 24) > 0;
    if (typeof item === 'string') {
      for (const char of item) {
        const code = char.codePointAt(0) as number;
        bytes += code < 0x20 ? 6 : char === '"' || char === '\\' ? 2 : code < 0x80 ? 1 : code < 0x800 ? 2 : code >= 0xd800 && code <= 0xdfff ? 6 : code > 0xffff ? 4 : 3;
      }
      return bytes <= 1_000_000;
    }
    if (Array.isArray(item)) {
      if (item.length > 8192) return false;
      for (let i = 0; i < item.length; i += 1) if (!(i in item) || !walk(item[i], depth + 1)) return false;
      return true;
    }
    if (typeof item !== 'object' || Object.getPrototypeOf(item) !== Object.prototype) return false;
    const keys = Object.keys(item);
    if (keys.length > 128 || Object.prototype.hasOwnProperty.call(item, '__proto__')) return false;
    for (const key of keys) {
      const descriptor = Object.getOwnPropertyDescriptor(item, key);
      if (!descriptor || descriptor.get || descriptor.set || !walk(descriptor.value, depth + 1)) return false;
    }
    return bytes <= 1_000_000;
  };
  return walk(value, 0) && value !== null && typeof value === 'object' && !Array.isArray(value);
}

function settings(): Record<string, unknown> {
  return (useSession.getState().user?.settings ?? {}) as Record<string, unknown>;
}

function rollBack(batch: Batch, outcome: SaveOutcome): void {
  const restore: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(batch.было)) if (!batch.безОтката.has(key)) restore[key] = value;
  useSession.getState().updateSettings(restore);
  for (const waiter of batch.ждут) waiter(outcome);
}

function schedule(batch: Batch): void {
  if (batch.timer !== null) clearTimeout(batch.timer);
  batch.timer = setTimeout(() => void dispatch(), Math.max(0, batch.готоваВ - Date.now()));
}

async function dispatch(keepalive = false): Promise<void> {
  if (flying || !waiting) return;
  const batch = waiting;
  waiting = null;
  if (batch.timer !== null) clearTimeout(batch.timer);
  if (Object.entries(batch.патч).every(([key, value]) => JSON.stringify(value) === JSON.stringify(batch.было[key]))) {
    for (const waiter of batch.ждут) waiter({ ok: true, status: 204 });
    return;
  }
  flying = batch;
  const body = JSON.stringify(batch.патч);
  const outcome = await Promise.race([
    запрос('/api/me/settings', { method: 'PATCH', body, keepalive: keepalive && body.length <= 60_000 }),
    new Promise<null>((resolve) => setTimeout(() => resolve(null), Math.max(0, batch.начата + DEADLINE_MS - Date.now()))),
  ]);
  flying = null;
  const answer = outcome && outcome.ok && outcome.status !== 204 ? await outcome.json() : null;
  const answered = answer !== null && typeof answer === 'object' && patchValid(answer) && Object.keys(batch.патч).every((key) => key in (answer as object));
  if (!outcome || outcome.status === 0 || outcome.status >= 500 || (outcome.ok && outcome.status !== 204 && !answered)) {
    doubt = batch.чей;
    doubtPatch = batch.патч;
    for (const waiter of batch.ждут) waiter(issue('unknown'));
    if (waiting) {
      const next = waiting;
      waiting = null;
      rollBack(next, issue('unknown'));
    }
    return;
  }
  const final: Record<string, unknown> = {};
  // A newer batch may have been started while this one was in flight.
  const next = waiting as Batch | null;
  for (const key of Object.keys(batch.патч)) {
    const value = outcome.ok ? (outcome.status === 204 ? batch.патч[key] : (answer as Record<string, unknown>)[key]) : batch.было[key];
    if (next && next.чей === batch.чей && key in next.патч) next.было[key] = value;
    else if (outcome.ok || !batch.безОтката.has(key)) final[key] = value;
  }
  useSession.getState().updateSettings(final);
  for (const waiter of batch.ждут) waiter(outcome.ok || !outcome.отказ ? { ok: outcome.ok, status: outcome.status } : { ok: false, status: outcome.status, отказ: outcome.отказ });
  if (waiting) void dispatch();
}

export function save(
  patch: Record<string, unknown>,
  options: { безОтката?: string[]; сразу?: boolean; принят?: (patch: Record<string, unknown>) => void } = {},
): Promise<SaveOutcome> {
  const user = useSession.getState().user;
  if (waiting && Date.now() - waiting.начата > DEADLINE_MS) {
    const stale = waiting;
    waiting = null;
    rollBack(stale, issue('busy'));
  }
  if (!user) return Promise.resolve({ ok: false, status: 401 });
  if (insideAccepted) return Promise.resolve(issue('busy'));
  if (doubt === user.steamId64) return Promise.resolve(issue('unknown'));
  if (waiting && waiting.чей !== user.steamId64) {
    const foreign = waiting;
    waiting = null;
    for (const waiter of foreign.ждут) waiter({ ok: false, status: 401 });
  }
  if (waiting && waiting.ждут.length >= WAITERS) return Promise.resolve(issue('busy'));
  if (!patchValid(patch) || (waiting && !patchValid({ ...waiting.патч, ...patch }))) return Promise.resolve(issue('input'));
  const now = Date.now();
  waiting ??= { патч: {}, было: {}, ждут: [], начата: now, чей: user.steamId64, безОтката: new Set(), готоваВ: now, timer: null };
  const batch = waiting;
  const current = settings();
  for (const key of Object.keys(patch)) if (!(key in batch.было)) batch.было[key] = current[key];
  Object.assign(batch.патч, patch);
  for (const key of options.безОтката ?? []) batch.безОтката.add(key);
  batch.готоваВ = options.сразу ? now : Math.min(now + GATHER_MS, batch.начата + GATHER_MAX_MS);
  const result = new Promise<SaveOutcome>((resolve) => batch.ждут.push(resolve));
  try {
    insideAccepted = true;
    (options.принят ?? ((value) => useSession.getState().updateSettings(value)))(patch);
  } catch {
    waiting = null;
    rollBack(batch, issue('local'));
    return result;
  } finally {
    insideAccepted = false;
  }
  if (options.сразу) void dispatch();
  else schedule(batch);
  return result;
}

/** A `settings` frame: keys the waiting batch touches become its restore values instead. */
export function takeSettingsFrame(changed: Record<string, unknown>): void {
  const apply: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(changed)) {
    if (waiting && key in waiting.патч) waiting.было[key] = value;
    else apply[key] = value;
  }
  useSession.getState().updateSettings(apply);
}

export function onPageHide(): void {
  if (flying && waiting) {
    const left = waiting;
    waiting = null;
    rollBack(left, issue('leaving'));
    doubt = flying.чей;
    doubtPatch = flying.патч;
  } else if (waiting) void dispatch(true);
}

export function resetSettingsSync(): void {
  if (waiting?.timer) clearTimeout(waiting.timer);
  waiting = null;
  flying = null;
  doubt = null;
  doubtPatch = {};
}

export interface SettingsProjection {
  правки: Record<string, unknown>;
  неопределённо: boolean;
  снимокНеизвестнойПравкиДоступен: boolean;
}

/** The pending and unconfirmed values of `keys` for the signed-in account, and whether a save is in doubt. */
export function settingsProjection(keys: readonly string[]): SettingsProjection {
  const me = useSession.getState().user?.steamId64 ?? null;
  const wanted = keys.slice(0, 128);
  const правки: Record<string, unknown> = {};
  const unknown = me !== null && doubt === me;
  const take = (patch: Record<string, unknown>) => {
    for (const key of wanted) if (key in patch) правки[key] = patch[key];
  };
  if (unknown) take(doubtPatch);
  for (const batch of [flying, waiting]) if (batch && batch.чей === me) take(batch.патч);
  return { правки, неопределённо: unknown, снимокНеизвестнойПравкиДоступен: unknown && wanted.some((key) => key in doubtPatch) };
}
