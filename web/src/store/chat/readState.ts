// Read state of channels: read times, unread counts and mentions, kept on the device and marked with
// the service by gateway frames (or REST without the gateway).
import { запрос } from '../../services/api/apiClient';
import { gatewayConnection, sendFrame } from '../core/connection';
import { writeLocal } from '../core/localWrites';
import { TAB_ID } from '../core/tabId';
import { afterFrames } from '../core/burstEffects';
import { app, peekApp, writableCopy } from '../core/useApp';
import { withOwnEntry } from '../core/keyed';
import { setChat } from './setChat';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const GATEWAY_READ_DELAY_MS = 5000;
const REST_READ_DELAY_MS = 2000;
const OWN_READ_ECHO_MS = 3000;

const readMarkTimers = new Map<string, { timer: ReturnType<typeof setTimeout>; upTo: string }>();
const restReadTimers = new Map<string, ReturnType<typeof setTimeout>>();
const ownReadAt = new Map<string, number>();
// Threads keep their own read state; their module hands in how a thread's read time moves.
let markThreadRead: (id: string, at: string) => void = () => undefined;

export function readThreadsWith(mark: (id: string, at: string) => void): void {
  markThreadRead = mark;
}

function later(a: string | undefined, b: string): string {
  return a !== undefined && Date.parse(a) >= Date.parse(b) ? a : b;
}

/** Channels with news the user has not seen count one unread message each. */
export function markUnread(channelIds: readonly string[]): void {
  setChat((state) => ({ unread: { ...state.unread, ...Object.fromEntries(channelIds.map((id) => [id, 1])) } }));
}

/** Where the unread line of a channel opened now stands. */
export function placeUnreadLine(channelId: string, line: string | null): void {
  setChat((state) => ({ readMarks: { ...state.readMarks, [channelId]: line } }));
}

export function markRead(channelId: string): void {
  const state = app();
  // A thread whose history is being read is not read yet.
  if (state.threads[channelId] && state.читаетИсторию === channelId) return;
  const hadSomething =
    (state.unread[channelId] ?? 0) > 0 || state.mentioned[channelId] === true || (state.threadUnread[channelId] ?? 0) > 0 || state.threadMentioned[channelId] === true;
  const now = new Date().toISOString();
  ownReadAt.set(channelId, Date.now());
  const thread = !!state.threads[channelId];
  setChat((current) => {
    const unread = { ...current.unread, [channelId]: 0 };
    const mentioned = { ...current.mentioned };
    delete mentioned[channelId];
    return { ...(thread ? {} : { lastRead: { ...current.lastRead, [channelId]: later(current.lastRead[channelId], now) } }), unread, mentioned };
  });
  saveReadState();
  if (!hadSomething) return;
  if (!sendFrame({ t: 'read', d: { channelId, tab: TAB_ID } }) && !gatewayConnection()) {
    void запрос('/api/me/read', { method: 'POST', body: JSON.stringify({ channelId, tab: TAB_ID }) });
  }
}

/**
 * A message seen on arrival: one gateway read mark per channel 5 s later, with the latest time; without
 * the gateway, a REST read mark 2 s after the last such message.
 */
export function markReadSoon(channelId: string, upTo: string): void {
  if (!peekApp().wsUp) {
    clearTimeout(restReadTimers.get(channelId));
    restReadTimers.set(
      channelId,
      setTimeout(() => {
        restReadTimers.delete(channelId);
        ownReadAt.set(channelId, Date.now());
        void запрос('/api/me/read', { method: 'POST', body: JSON.stringify({ channelId, at: new Date().toISOString(), tab: TAB_ID }) });
      }, REST_READ_DELAY_MS),
    );
    return;
  }
  const known = readMarkTimers.get(channelId);
  if (known) {
    known.upTo = later(known.upTo, upTo);
    return;
  }
  const entry = {
    upTo,
    timer: setTimeout(() => {
      readMarkTimers.delete(channelId);
      ownReadAt.set(channelId, Date.now());
      sendFrame({ t: 'read', d: { channelId, upTo: entry.upTo, tab: TAB_ID } });
    }, GATEWAY_READ_DELAY_MS),
  };
  readMarkTimers.set(channelId, entry);
}

/** Saves the read state; frames applied together save it once, after them. */
export function saveReadState(): void {
  afterFrames('read-state', writeReadState);
}

function writeReadState(): void {
  const state = app();
  writeLocal(STORAGE_KEYS.unread, state.unread);
  writeLocal(STORAGE_KEYS.mentioned, state.mentioned);
  writeLocal(STORAGE_KEYS.lastread, state.lastRead);
}

/**
 * A `read` frame from this or another tab or device. Frames carrying a tab id come from this device and
 * keep the unread line; a frame without one keeps it only as the echo of this tab's own recent send
 * or read mark.
 */
export function takeReadMark(channelId: string, at: string | undefined, tab: string | undefined, ownRecently: boolean): void {
  const state = peekApp();
  const advances = at !== undefined && Date.parse(at) > Date.parse(state.lastRead[channelId] ?? '1970-01-01T00:00:00Z');
  if (state.threads[channelId]) {
    if (advances) markThreadRead(channelId, at!);
    return;
  }
  const unreadNow = (state.unread[channelId] ?? 0) > 0 || state.mentioned[channelId] === true;
  const own = tab !== undefined || ownRecently || Date.now() - (ownReadAt.get(channelId) ?? -Infinity) < OWN_READ_ECHO_MS;
  if (!advances && !unreadNow && !(channelId in state.readMarks && state.readMarks[channelId] !== null)) return;
  // A burst of read frames copies each record once.
  setChat((current) => {
    const unread = withOwnEntry(current.unread, channelId, 0);
    const mentioned = writableCopy(current.mentioned);
    delete mentioned[channelId];
    const lastRead = at && advances ? withOwnEntry(current.lastRead, channelId, at) : current.lastRead;
    const readMarks = own ? current.readMarks : withOwnEntry<string | null>(current.readMarks, channelId, null);
    return { unread, mentioned, lastRead, readMarks };
  });
  saveReadState();
}

/** Read times in bulk ({channelId: time}, from the bootstrap or the sign-in record). */
export function applyReads(reads: Readonly<Record<string, unknown>>): void {
  setChat((state) => {
    const lastRead = { ...state.lastRead };
    const unread = { ...state.unread };
    const mentioned = { ...state.mentioned };
    const readMarks = { ...state.readMarks };
    for (const [channelId, at] of Object.entries(reads)) {
      if (typeof at !== 'string' || !Number.isFinite(Date.parse(at))) continue;
      const known = lastRead[channelId];
      if (known !== undefined && Date.parse(known) >= Date.parse(at)) continue;
      lastRead[channelId] = at;
      const cleared = (unread[channelId] ?? 0) > 0 || mentioned[channelId] === true;
      delete unread[channelId];
      delete mentioned[channelId];
      if (cleared || (readMarks[channelId] ?? null) !== null) readMarks[channelId] = null;
    }
    return { lastRead, unread, mentioned, readMarks };
  });
  saveReadState();
}

export function resetReadState(): void {
  for (const entry of readMarkTimers.values()) clearTimeout(entry.timer);
  readMarkTimers.clear();
  for (const timer of restReadTimers.values()) clearTimeout(timer);
  restReadTimers.clear();
  ownReadAt.clear();
}
