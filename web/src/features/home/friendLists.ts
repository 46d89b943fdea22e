// Which friends a tab of the friends page lists, in order: by display name, then by presence.
import type { PresenceStatus } from '../../kit/presence';
import { сравнитьИмена } from '../../shared/text';

export type FriendsTab = 'online' | 'all' | 'pending' | 'blocked';
export interface FriendEntry {
  id: string;
  name: string;
  account: string;
  status: PresenceStatus;
  raw: Record<string, unknown>;
}

const ORDER: Record<PresenceStatus, number> = { online: 0, dnd: 1, idle: 2, offline: 3 };
export const FILTER_FROM = 8;

export function friendsShown(entries: readonly FriendEntry[], tab: 'online' | 'all', filter: string): FriendEntry[] {
  const text = filter.trim().toLowerCase();
  return entries
    .filter((entry) => tab === 'all' || entry.status !== 'offline')
    .filter((entry) => text === '' || entry.name.toLowerCase().includes(text) || entry.account.toLowerCase().includes(text))
    .sort((a, b) => сравнитьИмена(a.name, b.name))
    .sort((a, b) => ORDER[a.status] - ORDER[b.status]);
}

/** A 17-digit number or a Steam community profile link is added directly instead of searched. */
export function directAddTarget(text: string): { kind: 'id' | 'link'; value: string } | null {
  const trimmed = text.trim();
  if (/^\d{17}$/.test(trimmed)) return { kind: 'id', value: trimmed };
  try {
    const url = new URL(trimmed);
    if (/(^|\.)steamcommunity\.com$/.test(url.hostname) && /^\/(id|profiles)\/[^/]+/.test(url.pathname)) return { kind: 'link', value: trimmed };
  } catch {
    return null;
  }
  return null;
}
