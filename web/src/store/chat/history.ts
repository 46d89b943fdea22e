// Channel feeds: which channels keep one, the side cache of channels without one, and loading
// their pages.
import { loadWireValidation } from '../../shared/wireValidation';
import { HISTORY_PAGE } from './historyPage';
import { естьНаСервере, trimFeed, mergeLatestPage, mergeOlderPage } from './feedRules';
import { головаНачалоКанала, markChannelStart, resetChannelStarts } from './channelStarts';
import { loadPinIds } from './pins';
import { readHistoryPage, type HistoryPage } from './historyPage';
import { cancelHistoryNavigationReads, readHistory, fetchHistoryPage, type PageResult, type HistoryRead } from './historyReads';
import { hasReserve, refreshReserve, attachReserve } from './historyWindow';
import { resetReadState } from './readState';
import { resetTyping } from './typing';
import { clearComposerState } from './uploads';
import { noteCursor, resetResume, markChannelEpoch, resumeEpoch } from './resume';
import { resetMutes } from './mutes';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { moveTo } from '../view';
import { hideTopic } from './channelTopics';
import { setChat } from './setChat';
import type { ChatState } from './slice';

/** What the outbox keeps of a channel beyond its feed; the outbox registers itself when it loads. */
export interface OutboxRows {
  /** The channel has rows of the user's still waiting to go. */
  pending(channelId: string): boolean;
  /** Rows saved by an earlier page, to be placed among the latest ones. */
  restored(channelId: string): Message[];
  afterLatestPage(channelId: string): void;
}

let outboxRows: OutboxRows = { pending: () => false, restored: () => [], afterLatestPage: () => undefined };

export function keepOutboxRows(rows: OutboxRows): void {
  outboxRows = rows;
}

const RECENT_LIMIT = 10;
const SIDE_CHANNELS = 80;
const SIDE_MESSAGES = 30;
const REFUSED_LIMIT = 10;

const recent: string[] = [];
const refused: string[] = [];
const side = new Map<string, Message[]>();
let loadNumber = 0;
const inFlight = new Map<string, { epoch: number; job: Promise<void>; pinsChanged: boolean }>();

/** Channels whose feeds stay in memory. */
export function isHeld(state: AppState, channelId: string): boolean {
  return (
    channelId === state.currentChannelId ||
    channelId === state.currentDmId ||
    channelId === state.веткаСправа ||
    channelId === state.чатГолосового ||
    recent.includes(channelId) ||
    refused.includes(channelId) ||
    outboxRows.pending(channelId)
  );
}

export function keepAside(message: Message): void {
  const list = side.get(message.channelId) ?? [];
  side.delete(message.channelId);
  side.set(message.channelId, [...list.filter((item) => item.id !== message.id), message].slice(-SIDE_MESSAGES));
  if (side.size > SIDE_CHANNELS) side.delete(side.keys().next().value as string);
}

export const asideOf = (channelId: string): Message[] => side.get(channelId) ?? [];
export function changeAside(channelId: string, change: (list: Message[]) => Message[]): void {
  const list = side.get(channelId);
  if (list) side.set(channelId, change(list));
}

/** Drops what the feeds keep aside for a channel the user may no longer read. */
export function forgetChannelFeeds(channelId: string): void {
  side.delete(channelId);
  markChannelStart(channelId, null);
  inFlight.delete(channelId);
  cancelHistoryNavigationReads(channelId);
  for (const list of [recent, refused]) {
    const at = list.indexOf(channelId);
    if (at >= 0) list.splice(at, 1);
  }
  clearComposerState(channelId);
  inOneWrite(() => {
    moveTo((state) => (state.jumpTo?.channelId === channelId ? { jumpTo: null } : {}));
    hideTopic(channelId);
  });
}

/** Only held channels keep a feed; the others' feeds, typing lists and reserves go. */
export function trimHeld(state: AppState): Partial<ChatState> {
  const kept = <T,>(map: Record<string, T>) => Object.fromEntries(Object.entries(map).filter(([channelId]) => isHeld(state, channelId)));
  return { messages: kept(state.messages), typing: kept(state.typing), оторвано: kept(state.оторвано) };
}

/** The feeds of channels no longer held go. */
export const dropUnheldFeeds = (): void => setChat((state) => trimHeld(state));

/** The channel joins the recently opened ones, whose feeds stay in memory. */
export function rememberOpened(channelId: string): void {
  recent.splice(0, recent.length, ...[channelId, ...recent.filter((id) => id !== channelId)].slice(0, RECENT_LIMIT));
}

function markRefused(channelId: string): void {
  refused.splice(0, refused.length, ...[channelId, ...refused.filter((id) => id !== channelId)].slice(0, REFUSED_LIMIT));
}

function bumpedCut(state: AppState, channelId: string): Partial<ChatState> {
  return { обрезкиЛенты: { ...state.обрезкиЛенты, [channelId]: (state.обрезкиЛенты[channelId] ?? 0) + 1 } };
}

/** A pins frame during a latest-page load: the page's pin list is older than it. */
export function notePinsChanged(channelId: string): void {
  const running = inFlight.get(channelId);
  if (running) running.pinsChanged = true;
}

/** Loads the latest page of a channel; a load in flight for the same resume epoch is shared. */
export function подтянутьЛенту(channelId: string): Promise<void> {
  const epoch = resumeEpoch();
  const running = inFlight.get(channelId);
  if (running && running.epoch === epoch) return running.job;
  const number = (loadNumber += 1);
  const pinsBefore = app().pins[channelId] ?? [];
  setChat((state) => ({ лентаВПути: { ...state.лентаВПути, [channelId]: number } }));
  const mine = () => app().лентаВПути[channelId] === number;
  const failed = (why: 'сеть' | 'закрыта') =>
    setChat((state) => {
      const failures = new Map(state.историяНеПришла).set(channelId, why);
      if (state.messages[channelId]) return { историяНеПришла: failures };
      // A closed channel still shows what arrived live and the user's unsent rows.
      const shown = why === 'закрыта' ? Feed.of([...asideOf(channelId), ...outboxRows.restored(channelId)]) : Feed.empty;
      return { историяНеПришла: failures, messages: { ...state.messages, [channelId]: shown } };
    });
  const entry = { epoch, job: Promise.resolve(), pinsChanged: false };
  entry.job = (async () => {
    await loadWireValidation().catch(() => undefined);
    const read: HistoryRead = await readHistory(`history-tail:${channelId}`, `/api/channels/${encodeURIComponent(channelId)}/messages?with=pins`);
    if (read.вид === 'устарело' || !mine()) return;
    if (read.вид === 'истекло') return failed('сеть');
    const { outcome, operation } = read;
    if (!outcome.ok) {
      operation.release();
      if (outcome.status === 403) markRefused(channelId);
      return failed(outcome.status === 403 ? 'закрыта' : 'сеть');
    }
    const page = readHistoryPage(await outcome.json());
    if (!operation.current() || !mine()) return;
    operation.release();
    if (!page) return failed('сеть');
    takeLatestPage(channelId, page, epoch, entry.pinsChanged ? null : pinsBefore);
  })().finally(() => {
    if (inFlight.get(channelId) === entry) inFlight.delete(channelId);
    if (mine()) {
      setChat((state) => {
        const лентаВПути = { ...state.лентаВПути };
        delete лентаВПути[channelId];
        return { лентаВПути };
      });
    }
  });
  inFlight.set(channelId, entry);
  return entry.job;
}

/** `pinsBefore`: the pins when the load began, or null when a pins frame came meanwhile. */
function takeLatestPage(channelId: string, page: HistoryPage, epoch: number, pinsBefore: readonly string[] | null): void {
  if (page.messages.length === 0) markChannelStart(channelId, null);
  else if (page.messages.length < HISTORY_PAGE) markChannelStart(channelId, page.messages[0].id);
  let pins: string[] | null = null;
  if (page.pinIds === null) {
    if (!app().pins[channelId]) void loadPinIds(channelId);
  } else if (pinsBefore) {
    const now = app().pins[channelId] ?? [];
    const unpinned = new Set(pinsBefore.filter((id) => !now.includes(id)));
    pins = page.pinIds.filter((id) => !unpinned.has(id));
  }
  const detached = app().оторвано[channelId] === true;
  if (detached) refreshReserve(channelId, page.messages);
  setChat((state) => {
    const failures = new Map(state.историяНеПришла);
    failures.delete(channelId);
    const update: Partial<ChatState> = {
      подписаноВ: { ...state.подписаноВ, [channelId]: Date.now() },
      историяНеПришла: failures,
      ...(pins ? { pins: { ...state.pins, [channelId]: pins } } : {}),
    };
    if (detached) return update;
    const old = state.messages[channelId];
    const merged = mergeLatestPage(old ?? asideOf(channelId), page.messages, outboxRows.restored(channelId));
    const { feed, cut } = state.читаетИсторию === channelId ? { feed: merged, cut: false } : trimFeed(merged);
    const moved = old !== undefined && old.find(естьНаСервере)?.id !== feed.find(естьНаСервере)?.id;
    return { ...update, messages: { ...state.messages, [channelId]: feed }, ...(cut || moved ? bumpedCut(state, channelId) : {}) };
  });
  if (!detached) side.delete(channelId);
  markChannelEpoch(channelId, epoch);
  noteCursor(channelId, page.jrev, true);
  outboxRows.afterLatestPage(channelId);
}

export async function loadOlderMessages(channelId: string): Promise<PageResult> {
  const oldest = (app().messages[channelId] ?? []).find(естьНаСервере);
  if (!oldest || головаНачалоКанала(channelId, oldest.id)) return { added: 0, full: false, ok: true };
  const path = `/api/channels/${encodeURIComponent(channelId)}/messages?before=${encodeURIComponent(oldest.id)}`;
  const read = await fetchHistoryPage(`history-older:${channelId}`, path, () => app().messages[channelId]?.find(естьНаСервере)?.id === oldest.id);
  if ('итог' in read) return read.итог;
  const { page } = read;
  const full = page.messages.length >= HISTORY_PAGE;
  let added = 0;
  setChat((state) => {
    const merged = mergeOlderPage(state.messages[channelId] ?? [], page.messages);
    added = merged.added;
    return { messages: { ...state.messages, [channelId]: merged.feed } };
  });
  if (!full) markChannelStart(channelId, app().messages[channelId]?.find(естьНаСервере)?.id ?? oldest.id);
  return { added, full, ok: true };
}

/** A reader deep in the history goes back to the latest messages, which load again. */
export function вернутьсяКПоследним(channelId: string): void {
  if (!hasReserve(channelId)) return;
  attachReserve(channelId);
  void подтянутьЛенту(channelId);
}

export function отметитьЧтениеИстории(channelId: string | null): void {
  setChat({ читаетИсторию: channelId });
}

export function resetFeeds(): void {
  resetResume();
  resetMutes();
  recent.length = 0;
  refused.length = 0;
  side.clear();
  resetChannelStarts();
  inFlight.clear();
  resetReadState();
  resetTyping();
}

