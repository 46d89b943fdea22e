// Loading friends and requests, paging older incoming requests, and the staff and support counters.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { attentionCount, setAdminAttention, setSupportUnread } from '../view';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { setPeople } from './setPeople';

type Person = Record<string, unknown> & { steamId64: string };
const people = (value: unknown): Person[] =>
  Array.isArray(value) ? value.filter((item): item is Person => typeof (item as { steamId64?: unknown } | null)?.steamId64 === 'string') : [];

export function takeFriends(body: Record<string, unknown>): void {
  setPeople((state) => ({
    friends: people(body.friends),
    incoming: people(body.incoming),
    outgoing: people(body.outgoing),
    incomingTotal: typeof body.incomingTotal === 'number' ? body.incomingTotal : people(body.incoming).length,
    incomingTotalT: typeof body.incomingTotalT === 'number' ? body.incomingTotalT : state.incomingTotalT,
    ...(body.nicknames && typeof body.nicknames === 'object' ? { friendNicknames: body.nicknames as Record<string, string> } : {}),
    friendsLoaded: true,
    friendsFailed: false,
  }));
}

export async function loadFriends(data?: Record<string, unknown>): Promise<void> {
  if (data) return takeFriends(data);
  const owner = me()?.steamId64;
  const outcome = await запрос('/api/friends');
  if (me()?.steamId64 !== owner) return;
  const body = outcome.ok ? await outcome.json().catch(() => null) : null;
  if (me()?.steamId64 !== owner) return;
  // A failed load is told apart from an empty list.
  if (body && typeof body === 'object') takeFriends(body as Record<string, unknown>);
  else setPeople({ friendsFailed: true });
}

let friendsOnce: Promise<void> | null = null;
export function ensureFriends(): Promise<void> {
  if (app().friendsLoaded) return Promise.resolve();
  friendsOnce ??= loadFriends().finally(() => (friendsOnce = null));
  return friendsOnce;
}

export type IncomingPage =
  | { kind: 'loaded'; added: number }
  | { kind: 'refused'; outcome: RequestOutcome }
  | { kind: 'stale' }
  | { kind: 'busy' }
  | { kind: 'failed' };

let paging = false;

/** Keyset paging by the time and id of the last listed request; one page at a time, for one account. */
export async function loadMoreIncoming(): Promise<IncomingPage> {
  const last = app().incoming.at(-1);
  if (!last) return { kind: 'loaded', added: 0 };
  if (paging) return { kind: 'busy' };
  paging = true;
  try {
    const time = last.requestedAt ?? last.at;
    const at = typeof time === 'string' || typeof time === 'number' ? String(time) : '';
    const owner = me()?.steamId64;
    const outcome = await запрос(`/api/friends/incoming?at=${encodeURIComponent(at)}&id=${encodeURIComponent(String(last.steamId64))}`);
    if (me()?.steamId64 !== owner) return { kind: 'stale' };
    if (!outcome.ok) return outcome.status === 0 ? { kind: 'failed' } : { kind: 'refused', outcome };
    const body = (await outcome.json().catch(() => null)) as unknown;
    if (me()?.steamId64 !== owner) return { kind: 'stale' };
    const listed = Array.isArray(body) ? body : (body as { incoming?: unknown } | null)?.incoming;
    if (!Array.isArray(listed)) return { kind: 'failed' };
    const page = people(listed);
    let added = 0;
    setPeople((state) => {
      const known = new Set(state.incoming.map((person) => person.steamId64));
      const fresh = page.filter((person) => !known.has(person.steamId64));
      added = fresh.length;
      // An empty page means the list is complete, whatever the total said.
      return { incoming: [...state.incoming, ...fresh], ...(page.length === 0 ? { incomingTotal: state.incoming.length } : {}) };
    });
    return { kind: 'loaded', added };
  } finally {
    paging = false;
  }
}

export const числоВходящих = (): number => Math.max(app().incomingTotal, app().incoming.length);

let attentionReading = 0;

/** Re-reads the console's counters for an operator; an answer overtaken by a newer reading is dropped. */
export async function loadAdminAttention(): Promise<void> {
  if (me()?.isAdmin !== true) return;
  const reading = ++attentionReading;
  const outcome = await запрос('/api/admin/attention');
  const body = outcome.ok ? ((await outcome.json().catch(() => null)) as Record<string, unknown> | null) : null;
  if (reading !== attentionReading) return;
  if (!body || typeof body !== 'object') return setAdminAttention(текстНеЗагрузилось(outcome));
  setAdminAttention({ reports: attentionCount(body.reports), support: attentionCount(body.support), appeals: attentionCount(body.appeals) });
}

export async function loadSupportUnread(n?: number): Promise<void> {
  if (typeof n === 'number') return setSupportUnread(n);
  const outcome = await запрос('/api/support/unread');
  if (!outcome.ok) return;
  const body = (await outcome.json().catch(() => null)) as { unread?: unknown } | number | null;
  const count = typeof body === 'number' ? body : body?.unread;
  if (typeof count === 'number' && count >= 0) setSupportUnread(count);
}
