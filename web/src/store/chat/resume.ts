// Cheap catch-up of the channel on screen after a reconnect: the viewed-channel report carries a
// journal cursor, and the service answers with a delta or says the cursor is stale.
import { sendFrame } from '../core/connection';
import { видимаяЛента } from './visibleFeed';
import { app } from '../core/useApp';

const CURSOR = /^(\d{1,15})-(\d{1,15})$/;
const CURSORS_MAX = 64;
const REPORT_GAP_MS = 600;
const FRESH_MS = 12 * 3_600_000;
const WAIT_MS = 3000;
const VIEW_CHANNEL = 1024;

const cursors = new Map<string, string>();
let epoch = 0;
let lastReport: { channelId: string | null; guildId: string | null } | null = null;
let lastSentAt = -Infinity;
let reportTimer: ReturnType<typeof setTimeout> | null = null;
let outstanding: { channelId: string; epoch: number; waiter: ((ok: boolean) => void) | null } | null = null;
const channelEpochs = new Map<string, number>();

export const resumeEpoch = (): number => epoch;

/** The epoch a channel's feed was last brought up to date in; a fresh feed needs the current one. */
export function markChannelEpoch(channelId: string, value: number | null): void {
  if (value === null) channelEpochs.delete(channelId);
  else channelEpochs.set(channelId, value);
}
export const channelEpochCurrent = (channelId: string): boolean => channelEpochs.get(channelId) === epoch;

const newer = (a: string, b: string) => {
  const [, a1, a2] = CURSOR.exec(a)!.map(Number);
  const [, b1, b2] = CURSOR.exec(b)!.map(Number);
  return a1 > b1 || (a1 === b1 && a2 > b2);
};

/** A freshly loaded page always sets the cursor; a frame only moves it forward. */
export function noteCursor(channelId: string, value: unknown, fromPage: boolean): void {
  if (typeof value !== 'string' || !CURSOR.test(value)) {
    if (fromPage) cursors.delete(channelId);
    return;
  }
  const known = cursors.get(channelId);
  if (!fromPage && known && !newer(value, known)) return;
  if (!cursors.has(channelId) && cursors.size >= CURSORS_MAX) cursors.clear();
  cursors.set(channelId, value);
}

export const курсор = (channelId: string): string | undefined => cursors.get(channelId);

function resumable(channelId: string): boolean {
  const state = app();
  const feed = state.messages[channelId];
  return (
    cursors.has(channelId) &&
    state.wsUp &&
    !!feed &&
    !state.историяНеПришла.has(channelId) &&
    !state.оторвано[channelId] &&
    !(channelId in state.лентаВПути) &&
    !state.threads[channelId] &&
    ((state.guild?.channelPerms?.[channelId] ?? VIEW_CHANNEL) & VIEW_CHANNEL) !== 0 &&
    Date.now() - (state.подписаноВ[channelId] ?? 0) < FRESH_MS &&
    !feed.some((message) => message.invite)
  );
}

function viewed(): { channelId: string | null; guildId: string | null } {
  const state = app();
  const visible = typeof document === 'undefined' || (document.visibilityState === 'visible' && document.hasFocus());
  return { channelId: visible ? видимаяЛента(state) : null, guildId: state.view === 'guild' ? state.currentGuildId : null };
}

/** Reports the channel seen by the user: at most once per 600 ms, only when it changed or forced. */
export function reportViewing(force = false): void {
  const now = viewed();
  if (!force && lastReport && lastReport.channelId === now.channelId && lastReport.guildId === now.guildId) return;
  const wait = lastSentAt + REPORT_GAP_MS - Date.now();
  if (wait > 0) {
    if (reportTimer === null) reportTimer = setTimeout(() => ((reportTimer = null), reportViewing(force)), wait);
    return;
  }
  const changed = force || lastReport?.channelId !== now.channelId;
  lastReport = now;
  lastSentAt = Date.now();
  const d: Record<string, unknown> = { channelId: now.channelId, guildId: now.guildId };
  if (changed && now.channelId) {
    epoch += 1;
    if (resumable(now.channelId)) {
      const [, first] = CURSOR.exec(cursors.get(now.channelId)!)!;
      d.since = `${Math.max(0, Number(first) - 2000)}-0`;
      outstanding = { channelId: now.channelId, epoch, waiter: null };
    }
  }
  sendFrame({ t: 'presence:viewing', d });
}

/** Waits up to 3 s for the answer to the outstanding resume of a channel. */
export function awaitResume(channelId: string): Promise<boolean> {
  if (outstanding?.channelId !== channelId) return Promise.resolve(false);
  const request = outstanding;
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      request.waiter = null;
      resolve(false);
    }, WAIT_MS);
    request.waiter = (ok) => {
      clearTimeout(timer);
      resolve(ok);
    };
  });
}

/** The answer: true for a delta of the current request (the caller applies it), false otherwise. */
export function takeResume(channelId: string, delta: { rev?: unknown } | null): boolean {
  if (!outstanding || outstanding.channelId !== channelId || outstanding.epoch !== epoch) return false;
  const request = outstanding;
  outstanding = null;
  const ok = delta !== null && typeof delta.rev === 'string' && CURSOR.test(delta.rev) && !!app().messages[channelId];
  if (ok) {
    cursors.set(channelId, delta!.rev as string);
    channelEpochs.set(channelId, request.epoch);
  } else cursors.delete(channelId);
  request.waiter?.(ok);
  return ok;
}

/** A reconnect opens a new epoch and reports the channel again. */
export function afterConnect(): void {
  epoch += 1;
  outstanding = null;
  lastReport = null;
  reportViewing(true);
}

export function resetResume(): void {
  cursors.clear();
  channelEpochs.clear();
  epoch = 0;
  lastReport = null;
  lastSentAt = -Infinity;
  outstanding = null;
  if (reportTimer !== null) clearTimeout(reportTimer);
  reportTimer = null;
}
