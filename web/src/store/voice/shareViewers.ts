// Who watches which share in the user's call. The service sends changes, snapshots and single moves;
// a gap in the changes asks it for a snapshot again, single moves wait for the first snapshot, and
// the user's own viewers go through one place so that their coming and going can be heard.
import { applyShareViewerChanges, type ViewerMap } from '../../shared/wire/voice';
import type { ShareViewers } from '../core/mediaLink';
import { sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { setVoice, voice } from './voiceCell';

export const RESYNC_GAP_MS = 1000;

interface Bookkeeping {
  channelId: string | null;
  changes: ViewerMap;
  snapshot: ShareViewers;
  sequences: Map<string, number>;
  fullSequence: number;
  epoch: string | undefined;
  resyncPending: boolean;
  resyncTimer: ReturnType<typeof setTimeout> | null;
  lastResyncAt: number;
  initial: boolean;
  queue: { viewer: string; sharer: string | null }[];
}

const fresh = (channelId: string | null): Bookkeeping => ({
  channelId,
  changes: {},
  snapshot: {},
  sequences: new Map(),
  fullSequence: -1,
  epoch: undefined,
  resyncPending: false,
  resyncTimer: null,
  lastResyncAt: Number.NEGATIVE_INFINITY,
  initial: true,
  queue: [],
});

let book = fresh(null);

/** The bookkeeping of the current channel; a change of channel starts it afresh. */
function current(channelId: string): Bookkeeping | null {
  const now = voice().channelId;
  if (now !== book.channelId) {
    if (book.resyncTimer) clearTimeout(book.resyncTimer);
    book = fresh(now);
  }
  return now === channelId ? book : null;
}

export function resetShareViewers(): void {
  if (book.resyncTimer) clearTimeout(book.resyncTimer);
  book = fresh(null);
}

const myId = () => me()?.steamId64 ?? null;
const roster = (channelId: string) => app().voiceStates[channelId] ?? [];

function askSnapshot(state: Bookkeeping): void {
  state.resyncPending = true;
  if (state.resyncTimer) return;
  const wait = Math.max(0, state.lastResyncAt + RESYNC_GAP_MS - Date.now());
  const send = () => {
    state.resyncTimer = null;
    if (book !== state || !state.resyncPending || !state.channelId) return;
    state.lastResyncAt = Date.now();
    sendFrame({ t: 'voice:viewers:sync', d: { channelId: state.channelId } });
  };
  if (wait === 0) send();
  else state.resyncTimer = setTimeout(send, wait);
}

const listsOf = (map: ViewerMap): ShareViewers => Object.fromEntries(Object.entries(map).map(([sharer, entry]) => [sharer, [...entry.viewers]]));

export function applyShareViewerFrame(channelId: string, frame: unknown, full: boolean): void {
  const state = current(channelId);
  if (!state || (state.resyncPending && !full)) return;
  const merged = applyShareViewerChanges(state.changes, frame, full);
  if (merged === null) {
    askSnapshot(state);
    return;
  }
  state.changes = merged;
  if (full) state.resyncPending = false;
  const lists = listsOf(merged);
  if (full) state.snapshot = lists;
  setShareViewers(channelId, lists, true);
}

export function replaceShareViewers(channelId: string, map: ShareViewers, full: boolean, sequence?: number, epoch?: string): void {
  const state = current(channelId);
  if (!state) return;
  if (epoch !== undefined && epoch !== state.epoch) {
    state.epoch = epoch;
    state.sequences.clear();
    state.fullSequence = -1;
  }
  const next: ShareViewers = full ? Object.fromEntries(Object.keys(voice().screenViewers).map((sharer) => [sharer, []])) : { ...voice().screenViewers };
  for (const [sharer, viewers] of Object.entries(map)) {
    if (sequence !== undefined && (sequence <= (state.sequences.get(sharer) ?? -1) || sequence <= state.fullSequence)) {
      if (full) delete next[sharer];
      continue;
    }
    next[sharer] = viewers;
    if (sequence !== undefined) state.sequences.set(sharer, sequence);
  }
  if (full && sequence !== undefined && sequence > state.fullSequence) state.fullSequence = sequence;
  if (full) state.snapshot = next;
  setShareViewers(channelId, next, true);
}

/** Sets the viewer lists; unless authoritative only sharers sharing now and members of the call count. */
export function setShareViewers(channelId: string, map: ShareViewers, authoritative: boolean, options: { silent?: boolean } = {}): void {
  if (!current(channelId)) return;
  const people = roster(channelId);
  const members = new Set(people.map((person) => person.id));
  const self = myId();
  const sharing = new Set(people.filter((person) => person.sharing).map((person) => person.id));
  if (self && voice().screenSharing) sharing.add(self);
  const next: ShareViewers = {};
  for (const [sharer, viewers] of Object.entries(map)) {
    if (!authoritative && !sharing.has(sharer)) continue;
    next[sharer] = [...new Set(viewers)].filter((viewer) => viewer !== sharer && (authoritative || members.has(viewer)));
  }
  const mine = self ? (next[self] ?? []) : [];
  if (self && voice().screenSharing && !options.silent) {
    const before = voice().зрители;
    for (const viewer of before) if (!mine.includes(viewer)) зрительПоказа(viewer, false);
    for (const viewer of mine) if (!before.includes(viewer)) зрительПоказа(viewer, true);
    setVoice({ screenViewers: { ...next, [self]: voice().зрители } });
    return;
  }
  setVoice({ screenViewers: next, зрители: mine });
}

/** A viewer of the user's own share came or went; only while sharing, and a newcomer needs a known name. */
export function зрительПоказа(viewer: string, joined: boolean): void {
  const now = voice();
  const self = myId();
  if (!now.screenSharing || !self) return;
  if (joined && !roster(now.channelId ?? '').some((person) => person.id === viewer && person.name)) return;
  const others = now.зрители.filter((id) => id !== viewer);
  const зрители = joined ? [...others, viewer] : others;
  if (зрители.length === now.зрители.length && joined === now.зрители.includes(viewer)) return;
  setVoice({ зрители, screenViewers: { ...now.screenViewers, [self]: зрители } });
}

function moveViewer(viewer: string, sharer: string | null): void {
  const self = myId();
  const next: ShareViewers = {};
  for (const [who, viewers] of Object.entries(voice().screenViewers)) if (who !== self) next[who] = viewers.filter((id) => id !== viewer);
  if (sharer && sharer !== self && sharer !== viewer) next[sharer] = [...(next[sharer] ?? []), viewer];
  if (self && voice().screenSharing) next[self] = voice().зрители;
  setVoice({ screenViewers: next });
  if (self && sharer === self) зрительПоказа(viewer, true);
  else if (self) зрительПоказа(viewer, false);
}

export function setShareViewer(channelId: string, viewer: string, sharer: string | null): void {
  const state = current(channelId);
  if (!state) return;
  if (state.initial) state.queue.push({ viewer, sharer });
  else moveViewer(viewer, sharer);
}

/** Squares the lists with who is present and who shares; the final call ends the start-up queue. */
export function сверитьЗрителей(presentIds: string[], sharingIds: string[], final = false): void {
  const channelId = voice().channelId;
  if (!channelId) return;
  const state = current(channelId);
  if (!state) return;
  setShareViewers(channelId, state.snapshot, true, { silent: true });
  if (final && state.initial) {
    state.initial = false;
    for (const { viewer, sharer } of state.queue.splice(0)) moveViewer(viewer, sharer);
  }
  const present = new Set(presentIds);
  const sharers = new Set(sharingIds);
  const self = myId();
  const next: ShareViewers = {};
  for (const [sharer, viewers] of Object.entries(voice().screenViewers)) {
    if (!sharers.has(sharer) || !present.has(sharer)) continue;
    next[sharer] = viewers.filter((id) => present.has(id));
  }
  const mine = self && sharers.has(self) ? (next[self] ?? []) : [];
  if (self && mine.length > 0) next[self] = mine;
  setVoice({ screenViewers: next, зрители: mine });
}
