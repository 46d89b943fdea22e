// Channel feeds: which channels keep one, loading pages, the side cache, read marks and typing.
import { newUuid } from '../shared/uuid';
import { запрос } from '../api/apiClient';
import { loadWireValidation, проверитьБезопасно } from '../shared/wireValidation';
import { HISTORY_PAGE } from '../shared/limits';
import { естьНаСервере, обрезать, слитьПоследнюю, слитьСтарую, MAX_CHANNEL_MESSAGES } from './feed';
import { link, me, sendFrame } from './link';
import { writeLocal } from './localWrites';
import { естьОжидающие, послеПоследнейСтраницы, восстановленныеСтроки } from './outbox';
import { receiveMessage } from './receiveMessage';
import { отметитьКурсор, сообщитьПросмотр, ждатьВозобновления, сброситьВозобновление } from './resume';
import { сброситьЗаглушки } from './mutes';
import type { Message } from './types';
import { app, setApp, type AppState } from './useApp';

const RECENT_LIMIT = 10;
const SIDE_CHANNELS = 80;
const SIDE_MESSAGES = 30;
const LOAD_LIMIT_MS = 20_000;
const TYPING_MS = 4000;
const GATEWAY_READ_DELAY_MS = 5000;

export const TAB_ID = newUuid().replace(/-/g, '').slice(0, 12);

const recent: string[] = [];
const refused: string[] = [];
const side = new Map<string, Message[]>();
const heads = new Map<string, string | null>();
let loadNumber = 0;
const inFlight = new Map<string, Promise<void>>();
const readMarkTimers = new Map<string, { timer: ReturnType<typeof setTimeout>; upTo: string }>();
let typingTimer: ReturnType<typeof setTimeout> | null = null;

export function видимаяЛента(state: AppState): string | null {
  if (state.view === 'dm') return state.currentDmId;
  if (state.view === 'guild') return state.currentChannelId;
  return null;
}

/** Channels whose feeds stay in memory. */
export function удерживается(state: AppState, channelId: string): boolean {
  return (
    channelId === state.currentChannelId ||
    channelId === state.currentDmId ||
    channelId === state.веткаСправа ||
    recent.includes(channelId) ||
    refused.includes(channelId) ||
    естьОжидающие(channelId)
  );
}

export function вБоковойЗапас(message: Message): void {
  const list = side.get(message.channelId) ?? [];
  side.delete(message.channelId);
  side.set(message.channelId, [...list.filter((item) => item.id !== message.id), message].slice(-SIDE_MESSAGES));
  if (side.size > SIDE_CHANNELS) side.delete(side.keys().next().value as string);
}

export const боковойЗапас = (channelId: string): Message[] => side.get(channelId) ?? [];
export function изменитьВЗапасе(channelId: string, change: (list: Message[]) => Message[]): void {
  const list = side.get(channelId);
  if (list) side.set(channelId, change(list));
}

export const головаНачалоКанала = (channelId: string, id: string): boolean => heads.get(channelId) === id;

function trimHeld(state: AppState): Partial<AppState> {
  const messages: Record<string, Message[]> = {};
  const typing: AppState['typing'] = {};
  for (const [channelId, feed] of Object.entries(state.messages)) if (удерживается(state, channelId)) messages[channelId] = feed;
  for (const [channelId, list] of Object.entries(state.typing)) if (удерживается(state, channelId)) typing[channelId] = list;
  return { messages, typing };
}

export function selectChannel(channelId: string, options: { освежение?: boolean; сервером?: boolean } = {}): void {
  const state = app();
  const unreadLine = state.lastRead[channelId] ?? (state.unread[channelId] ? '1970-01-01T00:00:00.000Z' : null);
  recent.splice(0, recent.length, ...[channelId, ...recent.filter((id) => id !== channelId)].slice(0, RECENT_LIMIT));
  setApp((current) => ({
    currentChannelId: channelId,
    ...(options.освежение ? {} : { readMarks: { ...current.readMarks, [channelId]: unreadLine } }),
  }));
  if (!options.освежение) {
    markRead(channelId);
    сообщитьПросмотр();
  }
  setApp((current) => trimHeld(current));
  const fresh = app().messages[channelId] && Date.now() - (app().подписаноВ[channelId] ?? 0) < 12 * 3_600_000 && app().wsUp;
  if (options.освежение || !app().messages[channelId]) void подтянутьЛенту(channelId);
  else if (!fresh) {
    void ждатьВозобновления(channelId).then((resumed) => {
      if (!resumed) void подтянутьЛенту(channelId);
    });
  }
}

export function selectDm(dmId: string): void {
  setApp({ view: 'dm', currentDmId: dmId });
  selectChannel(dmId);
}

function readPage(body: unknown): { messages: Message[]; pinIds: string[] | null; jrev: string | null } | null {
  const list = Array.isArray(body) ? body : (body as { messages?: unknown } | null)?.messages;
  if (!Array.isArray(list)) return null;
  const user = me()?.steamId64;
  const messages: Message[] = [];
  for (const record of list) {
    const checked = проверитьБезопасно('messageSchema', record);
    if (checked.success) messages.push(receiveMessage(checked.data as Record<string, unknown>, user));
  }
  const pinIds = Array.isArray((body as { pinIds?: unknown }).pinIds) ? ((body as { pinIds: string[] }).pinIds) : null;
  const jrev = typeof (body as { jrev?: unknown }).jrev === 'string' ? (body as { jrev: string }).jrev : null;
  return { messages, pinIds, jrev };
}

/** Loads the latest page of a channel; a load in flight for the channel is shared. */
export function подтянутьЛенту(channelId: string): Promise<void> {
  const running = inFlight.get(channelId);
  if (running) return running;
  const number = (loadNumber += 1);
  setApp((state) => ({ лентаВПути: { ...state.лентаВПути, [channelId]: number } }));
  const owner = me()?.steamId64;
  const job = (async () => {
    await loadWireValidation().catch(() => undefined);
    const outcome = await Promise.race([
      запрос(`/api/channels/${encodeURIComponent(channelId)}/messages?with=pins`),
      new Promise<null>((resolve) => setTimeout(() => resolve(null), LOAD_LIMIT_MS)),
    ]);
    if (me()?.steamId64 !== owner || app().лентаВПути[channelId] !== number) return;
    const failed = (why: 'сеть' | 'закрыта') =>
      setApp((state) => {
        const failures = new Map(state.историяНеПришла).set(channelId, why);
        const messages = state.messages[channelId]
          ? state.messages
          : { ...state.messages, [channelId]: [...боковойЗапас(channelId), ...восстановленныеСтроки(channelId)] };
        return { историяНеПришла: failures, messages };
      });
    if (outcome === null || !outcome.ok) {
      if (outcome?.status === 403) refused.splice(0, refused.length, ...[channelId, ...refused.filter((id) => id !== channelId)].slice(0, 10));
      failed(outcome?.status === 403 ? 'закрыта' : 'сеть');
      return;
    }
    const page = readPage(await outcome.json());
    if (!page || me()?.steamId64 !== owner) return failed('сеть');
    if (page.messages.length < HISTORY_PAGE) heads.set(channelId, page.messages[0]?.id ?? null);
    setApp((state) => {
      const merged = слитьПоследнюю(state.messages[channelId] ?? боковойЗапас(channelId), page.messages, восстановленныеСтроки(channelId));
      const { feed } = state.читаетИсторию === channelId ? { feed: merged } : обрезать(merged);
      const failures = new Map(state.историяНеПришла);
      failures.delete(channelId);
      return {
        messages: { ...state.messages, [channelId]: feed },
        подписаноВ: { ...state.подписаноВ, [channelId]: Date.now() },
        историяНеПришла: failures,
        ...(page.pinIds ? { pins: { ...state.pins, [channelId]: page.pinIds } } : {}),
      };
    });
    side.delete(channelId);
    отметитьКурсор(channelId, page.jrev, true);
    послеПоследнейСтраницы(channelId);
  })().finally(() => inFlight.delete(channelId));
  inFlight.set(channelId, job);
  return job;
}

export async function loadOlderMessages(channelId: string): Promise<{ added: number; full: boolean; ok: boolean; истекло?: boolean }> {
  const feed = app().messages[channelId] ?? [];
  const oldest = feed.find(естьНаСервере);
  if (!oldest || heads.get(channelId) === oldest.id) return { added: 0, full: false, ok: true };
  const outcome = await Promise.race([
    запрос(`/api/channels/${encodeURIComponent(channelId)}/messages?before=${encodeURIComponent(oldest.id)}`),
    new Promise<null>((resolve) => setTimeout(() => resolve(null), LOAD_LIMIT_MS)),
  ]);
  if (outcome === null) return { added: 0, full: false, ok: false, истекло: true };
  if (!outcome.ok) return { added: 0, full: false, ok: false };
  const page = readPage(await outcome.json());
  if (!page || app().messages[channelId]?.find(естьНаСервере)?.id !== oldest.id) return { added: 0, full: false, ok: false };
  const full = page.messages.length >= HISTORY_PAGE;
  if (!full) heads.set(channelId, page.messages[0]?.id ?? oldest.id);
  let added = 0;
  setApp((state) => {
    const merged = слитьСтарую(state.messages[channelId] ?? [], page.messages);
    added = merged.added;
    return { messages: { ...state.messages, [channelId]: merged.feed } };
  });
  return { added, full, ok: true };
}

export function отметитьЧтениеИстории(channelId: string | null): void {
  setApp({ читаетИсторию: channelId });
}

function later(a: string | undefined, b: string): string {
  return a !== undefined && Date.parse(a) >= Date.parse(b) ? a : b;
}

export function markRead(channelId: string): void {
  const state = app();
  const hadSomething = (state.unread[channelId] ?? 0) > 0 || state.mentioned[channelId] === true;
  const now = new Date().toISOString();
  setApp((current) => {
    const unread = { ...current.unread, [channelId]: 0 };
    const mentioned = { ...current.mentioned };
    delete mentioned[channelId];
    return { lastRead: { ...current.lastRead, [channelId]: later(current.lastRead[channelId], now) }, unread, mentioned };
  });
  saveReadState();
  if (!hadSomething) return;
  if (!sendFrame({ t: 'read', d: { channelId, tab: TAB_ID } }) && !link()) {
    void запрос('/api/me/read', { method: 'POST', body: JSON.stringify({ channelId, tab: TAB_ID }) });
  }
}

/** A message seen on arrival: one gateway read mark per channel 5 s later, with the latest time. */
export function отметитьПрочитанноеПозже(channelId: string, upTo: string): void {
  const known = readMarkTimers.get(channelId);
  if (known) {
    known.upTo = later(known.upTo, upTo);
    return;
  }
  const entry = {
    upTo,
    timer: setTimeout(() => {
      readMarkTimers.delete(channelId);
      sendFrame({ t: 'read', d: { channelId, upTo: entry.upTo, tab: TAB_ID } });
    }, GATEWAY_READ_DELAY_MS),
  };
  readMarkTimers.set(channelId, entry);
}

export function saveReadState(): void {
  const state = app();
  writeLocal('quoval_unread', state.unread);
  writeLocal('quoval_mentioned', state.mentioned);
  writeLocal('quoval_lastread', state.lastRead);
}

/** A `read` frame from this or another tab or device. */
export function принятьПрочтение(channelId: string, at: string | undefined, tab: string | undefined, ownRecently: boolean): void {
  const state = app();
  const advances = at !== undefined && Date.parse(at) > Date.parse(state.lastRead[channelId] ?? '1970-01-01T00:00:00Z');
  const unreadNow = (state.unread[channelId] ?? 0) > 0 || state.mentioned[channelId] === true;
  const own = tab === TAB_ID || (tab === undefined && ownRecently);
  if (!advances && !unreadNow && !(channelId in state.readMarks && state.readMarks[channelId] !== null)) return;
  setApp((current) => {
    const unread = { ...current.unread, [channelId]: 0 };
    const mentioned = { ...current.mentioned };
    delete mentioned[channelId];
    const lastRead = at && advances ? { ...current.lastRead, [channelId]: at } : current.lastRead;
    const readMarks = own ? current.readMarks : { ...current.readMarks, [channelId]: null };
    return { unread, mentioned, lastRead, readMarks };
  });
  saveReadState();
}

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

export function принятьПечать(channelId: string, user: { id: string; name: string }): void {
  const now = Date.now();
  setApp((state) => {
    const list = (state.typing[channelId] ?? []).filter((entry) => entry.id !== user.id && now - entry.at < TYPING_MS);
    return { typing: { ...state.typing, [channelId]: [...list, { id: user.id, name: user.name, at: now }] } };
  });
  armTyping();
}

export function убратьПечать(channelId: string, userId: string): void {
  setApp((state) => {
    const list = state.typing[channelId];
    if (!list?.some((entry) => entry.id === userId)) return {};
    return { typing: { ...state.typing, [channelId]: list.filter((entry) => entry.id !== userId) } };
  });
}

function armTyping() {
  if (typingTimer !== null) clearTimeout(typingTimer);
  const all = Object.values(app().typing).flat();
  if (all.length === 0) return;
  const earliest = Math.min(...all.map((entry) => entry.at)) + TYPING_MS;
  typingTimer = setTimeout(() => {
    typingTimer = null;
    const now = Date.now();
    setApp((state) => {
      const typing: AppState['typing'] = {};
      for (const [channelId, list] of Object.entries(state.typing)) {
        const alive = list.filter((entry) => now - entry.at < TYPING_MS);
        if (alive.length > 0) typing[channelId] = alive;
      }
      return { typing };
    });
    armTyping();
  }, Math.max(0, earliest - Date.now()) + 16);
}

// Notification levels.
export const isActiveMute = (value: string | null | undefined): boolean =>
  value === undefined ? false : value === null ? true : Date.parse(value) > Date.now();

export function уровеньУведомлений(state: AppState, channelId: string, guildId?: string | null): 'all' | 'mentions' | 'none' {
  const own = state.muteLevels[channelId];
  if (own === 'all') return 'all';
  if (channelId in state.mutes && isActiveMute(state.mutes[channelId])) return own === 'none' ? 'none' : 'mentions';
  if (guildId) {
    if (state.muteLevels[guildId] === 'all') return 'all';
    if (guildId in state.mutes && isActiveMute(state.mutes[guildId])) return state.muteLevels[guildId] === 'none' ? 'none' : 'mentions';
    const guild = state.guilds.find((item) => item.id === guildId);
    if (guild?.defaultNotificationLevel === 'mentions') return 'mentions';
  }
  return 'all';
}

export const isMuted = (channelId: string, guildId?: string): boolean => уровеньУведомлений(app(), channelId, guildId) !== 'all';

export function сброситьЛенты(): void {
  сброситьВозобновление();
  сброситьЗаглушки();
  recent.length = 0;
  refused.length = 0;
  side.clear();
  heads.clear();
  inFlight.clear();
  for (const entry of readMarkTimers.values()) clearTimeout(entry.timer);
  readMarkTimers.clear();
  if (typingTimer !== null) clearTimeout(typingTimer);
  typingTimer = null;
}

export { MAX_CHANNEL_MESSAGES };
