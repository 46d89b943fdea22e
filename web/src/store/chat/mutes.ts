// Notification mutes of channels and guilds: applied at once, confirmed by the service, undone on a
// refusal, and dropped by a timer when they run out.
import { z } from 'zod';
import { requestWithin } from '../../services/api/requestWithin';
import { captureSessionOwner } from '../../services/session/useSession';
import { writeLocal } from '../core/localWrites';
import { serviceToast } from '../view';
import { app, useApp, type AppState } from '../core/useApp';
import { setChat } from './setChat';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const LIMIT_MS = 20_000;
const MAX_IN_FLIGHT = 16;
const LONGEST_WAIT_MS = 2_000_000_000;
const TITLE = 'Настройка уведомлений';

export type NotifyLevel = 'all' | 'mentions' | 'none';

const mutesAnswerSchema = z.object({
  mutes: z.record(z.string(), z.string().nullable()),
  levels: z.record(z.string(), z.enum(['none', 'all'])).optional(),
});
type MutesData = z.infer<typeof mutesAnswerSchema>;

const inFlight = new Set<symbol>();
let changesStarted = 0;
let loadNumber = 0;
const changeOf = new Map<string, number>();
const expiry = new Map<string, { until: string; timer: ReturnType<typeof setTimeout> }>();

function save(): void {
  writeLocal(STORAGE_KEYS.mutes, app().mutes);
}

type Snapshot = { mute: string | null | undefined; level: 'none' | 'all' | undefined };
const snapshot = (state: AppState, targetId: string): Snapshot => ({
  mute: Object.hasOwn(state.mutes, targetId) ? state.mutes[targetId] : undefined,
  level: state.muteLevels[targetId],
});

function put(targetId: string, value: Snapshot): void {
  setChat((state) => {
    const mutes = { ...state.mutes };
    const muteLevels = { ...state.muteLevels };
    if (value.mute === undefined) delete mutes[targetId];
    else mutes[targetId] = value.mute;
    if (value.level === undefined) delete muteLevels[targetId];
    else muteLevels[targetId] = value.level;
    return { mutes, muteLevels };
  });
  save();
}

/** What a change of level looks like locally: "all" overrides a guild mute, "none" mutes fully. */
function localOf(until: string | null, level: NotifyLevel): Snapshot {
  if (level === 'all') return { mute: undefined, level: 'all' };
  return { mute: until, level: level === 'none' ? 'none' : undefined };
}

/** The `mute:set` and `mute:clear` frames. */
export function takeMute(targetId: string, until: string | null, level: unknown): void {
  put(targetId, localOf(until, level === 'none' || level === 'all' ? level : 'mentions'));
}
export function takeUnmute(targetId: string): void {
  put(targetId, { mute: undefined, level: undefined });
}

export function _dropMute(targetId: string): void {
  if (!Object.hasOwn(app().mutes, targetId)) return;
  setChat((state) => {
    const mutes = { ...state.mutes };
    delete mutes[targetId];
    return { mutes };
  });
  save();
}

export async function loadMutes(data?: unknown): Promise<boolean> {
  const number = (loadNumber += 1);
  const startedBefore = changesStarted;
  let body: unknown = data;
  if (data === undefined) {
    const isCurrent = captureSessionOwner();
    const outcome = await requestWithin('/api/me/mutes', {}, LIMIT_MS);
    if (!isCurrent() || number !== loadNumber || !outcome.ok) return false;
    body = await outcome.json();
  }
  const parsed = mutesAnswerSchema.safeParse(body);
  if (!parsed.success) return false;
  // A change made meanwhile is newer than this picture.
  if (changesStarted !== startedBefore || inFlight.size > 0) return false;
  apply(parsed.data);
  return true;
}

function apply(data: MutesData): void {
  setChat({ mutes: data.mutes, muteLevels: data.levels ?? {} });
  save();
}

async function change(targetId: string, local: Snapshot, init: RequestInit): Promise<boolean> {
  if (inFlight.size >= MAX_IN_FLIGHT) {
    serviceToast('mute-busy', TITLE, 'Предыдущие изменения ещё сохраняются. Подождите немного и повторите.', { where: 'настройки уведомлений' });
    return false;
  }
  const isCurrent = captureSessionOwner();
  const before = snapshot(app(), targetId);
  const mine = (changesStarted += 1);
  changeOf.set(targetId, mine);
  const token = Symbol(targetId);
  inFlight.add(token);
  put(targetId, local);
  try {
    const outcome = await requestWithin('/api/me/mute', init, LIMIT_MS);
    if (!isCurrent()) return false;
    if (outcome.ok) return true;
    if (outcome.status >= 400 && outcome.status < 500) {
      if (changeOf.get(targetId) === mine) put(targetId, before);
      return false;
    }
    serviceToast(`mute-unconfirmed-${targetId}`, TITLE, 'Не удалось подтвердить изменение. Проверьте настройку перед повтором.');
    return false;
  } finally {
    inFlight.delete(token);
    if (changeOf.get(targetId) === mine) changeOf.delete(targetId);
  }
}

export function setMuteFor(targetId: string, until: string | null, level: NotifyLevel = 'mentions', forMs?: number): Promise<boolean> {
  const body = { targetId, until, level, ...(forMs !== undefined ? { forMs } : {}) };
  return change(targetId, localOf(until, level), { method: 'PUT', body: JSON.stringify(body) });
}

export function unmute(targetId: string): Promise<boolean> {
  return change(targetId, { mute: undefined, level: undefined }, { method: 'DELETE', body: JSON.stringify({ targetId }) });
}

// One timer per muted target with an end time; long waits are cut and re-armed.
function arm(targetId: string, until: string): void {
  const left = Date.parse(until) - Date.now();
  const timer = setTimeout(
    () => {
      expiry.delete(targetId);
      if (app().mutes[targetId] !== until) return;
      if (Date.parse(until) > Date.now()) arm(targetId, until);
      else _dropMute(targetId);
    },
    Math.min(Math.max(0, left), LONGEST_WAIT_MS),
  );
  expiry.set(targetId, { until, timer });
}

function followMutes(mutes: AppState['mutes']): void {
  for (const [targetId, entry] of [...expiry]) {
    if (mutes[targetId] === entry.until) continue;
    clearTimeout(entry.timer);
    expiry.delete(targetId);
  }
  for (const [targetId, until] of Object.entries(mutes)) {
    if (until === null || expiry.has(targetId) || !Number.isFinite(Date.parse(until))) continue;
    arm(targetId, until);
  }
}

useApp.subscribe((state, previous) => {
  if (state.mutes !== previous.mutes) followMutes(state.mutes);
});

export function resetMutes(): void {
  for (const entry of expiry.values()) clearTimeout(entry.timer);
  expiry.clear();
  changeOf.clear();
  inFlight.clear();
  loadNumber += 1;
}
