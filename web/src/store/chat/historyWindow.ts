// A feed detached from the latest messages: after a jump far back the feed holds the window around
// the target and the newer messages wait aside (the reserve) until the reader comes back down.
import type { RequestOutcome } from '../../services/api/apiClient';
import { HISTORY_PAGE } from './historyPage';
import { insertIntoFeed, естьНаСервере, trimFeed, mergeByIds, mergeLatestPage, compareIds, MAX_CHANNEL_MESSAGES } from './feedRules';
import { markChannelStart } from './channelStarts';
import { readHistoryPage } from './historyPage';
import { readHistory, fetchHistoryPage, type PageResult } from './historyReads';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app, useApp, type AppState } from '../core/useApp';
import { setChat } from './setChat';
import type { ChatState } from './slice';

/** Messages of a page at or after the target below this count mean the page reaches the latest ones. */
const NEAR_END = 25;

const reserves = new Map<string, Feed>();

export const reserveOf = (channelId: string): Feed | undefined => reserves.get(channelId);

const byId = (a: Message, b: Message) => compareIds(a.id, b.id);
const oldestConfirmed = (feed: Feed | undefined) => feed?.find(естьНаСервере)?.id;
const keepNewest = (feed: Feed) => feed.keepLast(MAX_CHANNEL_MESSAGES);

function bumped(state: AppState, channelId: string): Partial<ChatState> {
  return { обрезкиЛенты: { ...state.обрезкиЛенты, [channelId]: (state.обрезкиЛенты[channelId] ?? 0) + 1 } };
}

function setDetached(state: AppState, channelId: string, on: boolean): AppState['оторвано'] {
  const оторвано = { ...state.оторвано };
  if (on) оторвано[channelId] = true;
  else delete оторвано[channelId];
  return оторвано;
}

export interface HistoryWindow {
  feed: Feed;
  /** null: the feed holds the latest messages. */
  reserve: Feed | null;
  /** The page's first id when the target is among its first 25: the channel starts there. */
  начало?: string;
}

/** Lays out the feed after a page around `targetId` arrived. Pending rows always stay at the end. */
export function разложитьОкно(feedNow: Feed | readonly Message[], reserveNow: Feed | readonly Message[] | null, page: readonly Message[], targetId: string): HistoryWindow {
  const feed = Feed.from(feedNow).toArray();
  const reserve = reserveNow && Feed.from(reserveNow).toArray();
  const pending = feed.filter((message) => !естьНаСервере(message));
  const confirmed = feed.filter(естьНаСервере);
  const sorted = [...page].sort(byId);
  const at = sorted.findIndex((message) => message.id === targetId);
  const начало = at >= 0 && at < NEAR_END && sorted.length > 0 ? sorted[0].id : undefined;
  const withStart = (окно: HistoryWindow): HistoryWindow => (начало === undefined ? окно : { ...окно, начало });
  if (sorted.length === 0) return withStart({ feed: Feed.of(feed), reserve: reserve && Feed.of(reserve) });
  const first = sorted[0].id;
  const last = sorted[sorted.length - 1].id;
  const known = reserve ? [...confirmed, ...reserve] : confirmed;
  const overlaps = known.length > 0 && compareIds(last, known[0].id) >= 0 && compareIds(first, known[known.length - 1].id) <= 0;
  if (overlaps) {
    // The reserve's messages up to the page's end join the window, so that it stays without holes.
    const joining = reserve ? reserve.filter((message) => compareIds(message.id, last) <= 0) : [];
    const rest = reserve ? reserve.filter((message) => compareIds(message.id, last) > 0) : [];
    const merged = mergeByIds([...confirmed, ...joining, ...pending], sorted);
    return withStart({ feed: merged, reserve: reserve && rest.length > 0 ? Feed.of(rest) : null });
  }
  if (sorted.length - at < NEAR_END) {
    const newer = known.filter((message) => compareIds(message.id, last) > 0);
    return withStart({ feed: mergeByIds([...newer, ...pending], sorted), reserve: null });
  }
  return withStart({ feed: Feed.of([...sorted, ...pending]), reserve: keepNewest(Feed.of(reserve ?? confirmed)) });
}

function place(channelId: string, окно: HistoryWindow): void {
  if (окно.reserve) reserves.set(channelId, окно.reserve);
  else reserves.delete(channelId);
  setChat((state) => {
    const before = oldestConfirmed(state.messages[channelId]);
    return {
      messages: { ...state.messages, [channelId]: окно.feed },
      оторвано: setDetached(state, channelId, окно.reserve !== null),
      ...(before !== oldestConfirmed(окно.feed) ? bumped(state, channelId) : {}),
    };
  });
}

/** The reserve becomes the feed's newer part; a window that does not reach it is let go. */
export function attachReserve(channelId: string): void {
  const reserve = reserves.get(channelId);
  if (!reserve) return;
  reserves.delete(channelId);
  setChat((state) => {
    const feed = state.messages[channelId] ?? Feed.empty;
    const newest = feed.lastConfirmed();
    const touches = !!newest && reserve.length > 0 && compareIds(newest.id, (reserve.at(0) as Message).id) >= 0;
    const window = touches || reserve.length === 0 ? feed : feed.keep((message) => !естьНаСервере(message));
    const joined = mergeByIds(window, reserve.toArray());
    const next = state.читаетИсторию === channelId ? joined : trimFeed(joined).feed;
    return { messages: { ...state.messages, [channelId]: next }, оторвано: setDetached(state, channelId, false), ...bumped(state, channelId) };
  });
}

/** A new message of a detached channel: into the reserve; its pending row leaves the window. */
export function intoReserve(message: Message, pendingId: string | null): void {
  const channelId = message.channelId;
  reserves.set(channelId, keepNewest(insertIntoFeed(reserves.get(channelId) ?? Feed.empty, message)));
  if (!pendingId) return;
  setChat((state) => {
    const feed = state.messages[channelId];
    const next = feed?.without(pendingId);
    return next && next !== feed ? { messages: { ...state.messages, [channelId]: next } } : {};
  });
}

/** The latest page of a detached channel only refreshes the reserve. */
export function refreshReserve(channelId: string, page: readonly Message[]): void {
  reserves.set(channelId, keepNewest(mergeLatestPage(reserves.get(channelId) ?? Feed.empty, page)));
}

export const hasReserve = (channelId: string): boolean => reserves.has(channelId);

export type WindowResult =
  | { итог: 'есть'; начало?: string }
  | { итог: 'нет' }
  | { итог: 'сбой'; отказ: RequestOutcome }
  | { итог: 'истекло' }
  | { итог: 'устарело' };

export async function loadAroundMessage(channelId: string, messageId: string): Promise<WindowResult> {
  const path = `/api/channels/${encodeURIComponent(channelId)}/messages?around=${encodeURIComponent(messageId)}`;
  const read = await readHistory(`history-around:${channelId}`, path);
  if (read.вид !== 'ответ') return { итог: read.вид };
  const { outcome, operation } = read;
  if (!outcome.ok) {
    operation.release();
    return { итог: 'сбой', отказ: outcome };
  }
  const page = readHistoryPage(await outcome.json());
  if (!operation.current()) return { итог: 'устарело' };
  operation.release();
  if (!page) return { итог: 'сбой', отказ: outcome };
  if (!page.messages.some((message) => message.id === messageId)) return { итог: 'нет' };
  const окно = разложитьОкно(app().messages[channelId] ?? Feed.empty, reserves.get(channelId) ?? null, page.messages, messageId);
  place(channelId, окно);
  if (окно.начало) markChannelStart(channelId, окно.начало);
  return окно.начало ? { итог: 'есть', начало: окно.начало } : { итог: 'есть' };
}

export async function loadNewerMessages(channelId: string): Promise<PageResult> {
  const newestOf = () => app().messages[channelId]?.lastConfirmed()?.id;
  const newest = newestOf();
  if (!reserves.has(channelId) || !newest) return { added: 0, full: false, ok: false };
  const path = `/api/channels/${encodeURIComponent(channelId)}/messages?after=${encodeURIComponent(newest)}`;
  const read = await fetchHistoryPage(`history-newer:${channelId}`, path, () => reserves.has(channelId) && newestOf() === newest);
  if ('итог' in read) return read.итог;
  const { page } = read;
  const full = page.messages.length >= HISTORY_PAGE;
  const feed = app().messages[channelId] ?? Feed.empty;
  const known = new Set(feed.map((message) => message.id));
  const added = page.messages.filter((message) => !known.has(message.id)).length;
  const merged = mergeByIds(feed, page.messages);
  if (full) {
    setChat((state) => ({ messages: { ...state.messages, [channelId]: merged } }));
    return { added, full, ok: true };
  }
  // The page reached the end: what arrived meanwhile follows it, and the feed is attached again.
  const top = merged.lastConfirmed()?.id;
  const arrived = (reserves.get(channelId) ?? Feed.empty).filter((message) => !top || compareIds(message.id, top) > 0);
  reserves.delete(channelId);
  setChat((state) => ({
    messages: { ...state.messages, [channelId]: mergeByIds(merged, arrived) },
    оторвано: setDetached(state, channelId, false),
  }));
  return { added: added + arrived.length, full, ok: true };
}

/** Reserves live as long as their channel is marked detached: purges, trims and sign-out drop them. */
export function забытьЗапасЛент(): void {
  for (const channelId of [...reserves.keys()]) if (!app().оторвано[channelId]) reserves.delete(channelId);
}

useApp.subscribe((state, previous) => {
  if (state.оторвано !== previous.оторвано) забытьЗапасЛент();
});
