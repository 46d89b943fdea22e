// The composer's per-channel state kept by the store: drafts, staged attachments, one-off notes and
// the slow-mode wait; and the orders of the rail's lists.
import { newUuid } from '../../shared/uuid';
import { readLocal, writeLocal } from '../core/localWrites';
import { orderBy } from '../../shared/orderBy';
import { app } from '../core/useApp';
import { setChat } from './setChat';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const DRAFTS_KEY = STORAGE_KEYS.drafts;
const MOST_CHANNELS = 50;

/** Keeps the last `limit` keys in insertion order, the newest last. */
function newest<T>(map: Record<string, T>, limit: number): Record<string, T> {
  const keys = Object.keys(map);
  if (keys.length <= limit) return map;
  return Object.fromEntries(keys.slice(-limit).map((key) => [key, map[key]]));
}

export function setDraft(channelId: string, value: string | ((previous: string) => string)): void {
  const previous = app().drafts[channelId] ?? '';
  const next = typeof value === 'function' ? value(previous) : value;
  if (next === previous) return;
  const drafts = { ...app().drafts };
  delete drafts[channelId];
  if (next !== '') drafts[channelId] = next;
  const kept = newest(drafts, MOST_CHANNELS);
  setChat({ drafts: kept });
  writeLocal(DRAFTS_KEY, kept);
}

/** The saved drafts of this device; anything but text entries is dropped. */
export function restoreDrafts(): void {
  const saved = readLocal<unknown>(DRAFTS_KEY, null);
  if (!saved || typeof saved !== 'object' || Array.isArray(saved)) return;
  const drafts = Object.fromEntries(Object.entries(saved).filter(([, text]) => typeof text === 'string' && text !== '')) as Record<string, string>;
  setChat({ drafts: newest(drafts, MOST_CHANNELS) });
}

export function setStaged(channelId: string, list: readonly Record<string, unknown>[]): void {
  setChat((state) => {
    const staged = { ...state.staged };
    delete staged[channelId];
    if (list.length > 0) {
      const seen = new Set<string>();
      staged[channelId] = list.map((attachment) => {
        const id = attachment.clientAttachmentId;
        const unique = typeof id === 'string' && id !== '' && !seen.has(id) ? id : newUuid();
        seen.add(unique);
        return unique === id ? attachment : { ...attachment, clientAttachmentId: unique };
      });
    }
    return { staged: newest(staged, MOST_CHANNELS) };
  });
}

/** A note of the client shown in the channel in place of a message. */
export function showEphemeral(channelId: string, text: string): void {
  setChat((state) => ({ ephemeral: { ...state.ephemeral, [channelId]: { text, at: Date.now() } } }));
}

export function dismissEphemeral(channelId: string): void {
  setChat((state) => {
    if (!(channelId in state.ephemeral)) return {};
    const ephemeral = { ...state.ephemeral };
    delete ephemeral[channelId];
    return { ephemeral };
  });
}

/** The wait only ever grows: a shorter one does not cut a running wait. */
export function armSlowmode(channelId: string, seconds: number): void {
  if (!Number.isFinite(seconds) || seconds <= 0) return;
  const until = Date.now() + seconds * 1000;
  setChat((state) => ((state.slowUntil[channelId] ?? 0) >= until ? {} : { slowUntil: { ...state.slowUntil, [channelId]: until } }));
}

/** The channel's slowmode went from `before` seconds to `seconds`: a running wait ends as the new rule says. */
export function retimeSlowmode(channelId: string, before: number | undefined, seconds: number): void {
  setChat((state) => {
    const end = state.slowUntil[channelId];
    const slowUntil = { ...state.slowUntil };
    if (seconds <= 0) delete slowUntil[channelId];
    else if (end !== undefined) {
      const next = before === undefined ? Math.min(end, Date.now() + seconds * 1000) : end + (seconds - before) * 1000;
      if (next > Date.now()) slowUntil[channelId] = next;
      else delete slowUntil[channelId];
    }
    return { slowUntil };
  });
}

export const orderGuilds = <T extends { id: string }>(guilds: readonly T[], order: readonly string[]): T[] => orderBy(guilds, order);
export const orderDms = <T extends { id: string }>(dms: readonly T[], order: readonly string[]): T[] => orderBy(dms, order);

/** Pinned conversations first, in pin order; the rest keep their order. */
export function sortDmsPinnedFirst<T extends { id: string }>(dms: readonly T[], pins: readonly string[]): T[] {
  const pinned = new Set(pins);
  return [...orderBy(dms.filter((dm) => pinned.has(dm.id)), pins), ...dms.filter((dm) => !pinned.has(dm.id))];
}
