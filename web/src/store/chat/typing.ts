// Who is typing where: names come with typing frames and go 4 s after the last one.
import { sendFrame } from '../core/connection';
import { ownEntry, withOwnEntry } from '../core/keyed';
import { app, type AppState } from '../core/useApp';
import { setChat } from './setChat';
import type { ChatState } from './slice';

const TYPING_MS = 4000;

let typingTimer: ReturnType<typeof setTimeout> | null = null;

export function typingText(list: readonly { name: string }[]): string {
  if (list.length === 0) return '';
  if (list.length > 3) return 'Несколько человек печатают…';
  if (list.length === 1) return `${list[0].name} печатает…`;
  const names = list.map((entry) => entry.name);
  return `${names.slice(0, -1).join(', ')} и ${names[names.length - 1]} печатают…`;
}

export function sendTyping(channelId?: string): boolean {
  const target = channelId ?? app().currentChannelId;
  return target ? sendFrame({ t: 'typing', d: { channelId: target } }) : false;
}

export function takeTyping(channelId: string, user: { id: string; name: string }): void {
  const now = Date.now();
  setChat((state) => {
    const before = ownEntry(state.typing, channelId);
    // The kept names are a new list already: the new one joins it in place.
    const list = before ? before.filter((entry) => entry.id !== user.id && now - entry.at < TYPING_MS) : [];
    list.push({ id: user.id, name: user.name, at: now });
    // A burst of typing frames copies the channels' record once.
    return { typing: withOwnEntry(state.typing, channelId, list) };
  });
  // A new name goes last of all: a timer already set fires no later than it is needed, then sets the next.
  if (typingTimer === null) armTyping();
}

/** The update that takes a user off a channel's typing list; empty when they are not on it. */
export function withoutTypist(state: AppState, channelId: string, userId: string): Partial<ChatState> {
  const list = ownEntry(state.typing, channelId);
  if (!list?.some((entry) => entry.id === userId)) return {};
  return { typing: { ...state.typing, [channelId]: list.filter((entry) => entry.id !== userId) } };
}

export function dropTyping(channelId: string, userId: string): void {
  setChat((state) => withoutTypist(state, channelId, userId));
}

function armTyping() {
  if (typingTimer !== null) clearTimeout(typingTimer);
  const all = Object.values(app().typing).flat();
  if (all.length === 0) return;
  const earliest = Math.min(...all.map((entry) => entry.at)) + TYPING_MS;
  typingTimer = setTimeout(() => {
    typingTimer = null;
    dropExpiredTyping();
    armTyping();
  }, Math.max(0, earliest - Date.now()) + 16);
}

function dropExpiredTyping(): void {
  const now = Date.now();
  setChat((state) => {
    const typing: AppState['typing'] = {};
    for (const [channelId, list] of Object.entries(state.typing)) {
      const alive = list.filter((entry) => now - entry.at < TYPING_MS);
      if (alive.length > 0) typing[channelId] = alive;
    }
    return { typing };
  });
}

// A hidden tab's timers run late: the names go the moment the page is seen again.
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || Object.keys(app().typing).length === 0) return;
    dropExpiredTyping();
    armTyping();
  });
}

export function resetTyping(): void {
  if (typingTimer !== null) clearTimeout(typingTimer);
  typingTimer = null;
}
