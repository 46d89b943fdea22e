// Channel feeds: which channels keep one, loading pages, the side cache, read marks and typing.
import { newUuid } from '../../shared/uuid';
import { запрос } from '../../api/apiClient';
import { captureSessionOwner } from '../../session/useSession';
import { loadWireValidation } from '../../shared/wireValidation';
import { HISTORY_PAGE } from '../../shared/limits';
import { естьНаСервере, обрезать, слитьПоследнюю, слитьСтарую, MAX_CHANNEL_MESSAGES } from './feedRules';
import { закрытВозрастом } from '../guilds/ageGate';
import { loadPinIds } from '../guilds/guildSetup';
import { прочитатьСтраницу, type Страница } from './historyPage';
import { cancelHistoryNavigationReads, прочитатьИсторию, страницаИстории, type ИтогСтраницы, type ЧтениеИстории } from './historyReads';
import { обновитьЗапас, присоединить, запасЛенты } from './historyWindow';
import { закрытьПрихожую } from '../guilds/lobbies';
import { снятьСостояниеКомпозера } from './uploads';
import { gatewayConnection, sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { writeLocal } from '../core/localWrites';
import { enterDm } from '../view/navigation';
import { естьОжидающие, послеПоследнейСтраницы, восстановленныеСтроки } from './outbox';
import { отметитьКурсор, сообщитьПросмотр, ждатьВозобновления, resetResume, отметитьЭпохуКанала, эпохаВозобновления, эпохаКаналаТекущая } from './resume';
import { resetMutes } from './mutes';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app, setApp, type AppState } from '../core/useApp';
import { markThreadRead } from '../threads/threads';

const RECENT_LIMIT = 10;
const SIDE_CHANNELS = 80;
const SIDE_MESSAGES = 30;
const REFUSED_LIMIT = 10;
const FRESH_MS = 12 * 3_600_000;
const TYPING_MS = 4000;
const GATEWAY_READ_DELAY_MS = 5000;
const REST_READ_DELAY_MS = 2000;
const OWN_READ_ECHO_MS = 3000;

export const TAB_ID = newUuid().replace(/-/g, '').slice(0, 12);

const recent: string[] = [];
const refused: string[] = [];
const side = new Map<string, Message[]>();
const heads = new Map<string, string>();
let loadNumber = 0;
const inFlight = new Map<string, { epoch: number; job: Promise<void>; pinsChanged: boolean }>();
const readMarkTimers = new Map<string, { timer: ReturnType<typeof setTimeout>; upTo: string }>();
const restReadTimers = new Map<string, ReturnType<typeof setTimeout>>();
const ownReadAt = new Map<string, number>();
let typingTimer: ReturnType<typeof setTimeout> | null = null;

export function видимаяЛента(state: AppState): string | null {
  if (state.view === 'dm') return state.currentDmId;
  if (state.view === 'guild') return state.чатГолосового && state.чатГолосовогоНаЭкране ? state.чатГолосового : state.currentChannelId;
  return null;
}

/** Channels whose feeds stay in memory. */
export function удерживается(state: AppState, channelId: string): boolean {
  return (
    channelId === state.currentChannelId ||
    channelId === state.currentDmId ||
    channelId === state.веткаСправа ||
    channelId === state.чатГолосового ||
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

/** The channel's first message, once a short page has shown it; null forgets it. */
export function отметитьГолову(channelId: string, id: string | null): void {
  if (id === null) heads.delete(channelId);
  else heads.set(channelId, id);
}

/** Drops what the feeds keep aside for a channel the user may no longer read. */
export function забытьКаналВЛентах(channelId: string): void {
  side.delete(channelId);
  heads.delete(channelId);
  inFlight.delete(channelId);
  cancelHistoryNavigationReads(channelId);
  for (const list of [recent, refused]) {
    const at = list.indexOf(channelId);
    if (at >= 0) list.splice(at, 1);
  }
  снятьСостояниеКомпозера(channelId);
  setApp((state) => ({
    ...(state.jumpTo?.channelId === channelId ? { jumpTo: null } : {}),
    ...(state.guild?.channels.some((channel) => channel.id === channelId && channel.topic)
      ? { guild: { ...state.guild, channels: state.guild.channels.map((channel) => (channel.id === channelId ? { ...channel, topic: null } : channel)) } }
      : {}),
  }));
}

/** Only held channels keep a feed; the others' feeds, typing lists and reserves go. */
export function trimHeld(state: AppState): Partial<AppState> {
  const kept = <T,>(map: Record<string, T>) => Object.fromEntries(Object.entries(map).filter(([channelId]) => удерживается(state, channelId)));
  return { messages: kept(state.messages), typing: kept(state.typing), оторвано: kept(state.оторвано) };
}

const unreadLineOf = (state: AppState, channelId: string): string | null =>
  state.lastRead[channelId] ?? (state.unread[channelId] ? '1970-01-01T00:00:00.000Z' : null);

/** A feed that needs no reload: loaded in this resume epoch, less than 12 hours ago, nothing pending. */
function свежая(state: AppState, channelId: string): boolean {
  return (
    state.wsUp &&
    эпохаКаналаТекущая(channelId) &&
    !!state.messages[channelId] &&
    !state.историяНеПришла.has(channelId) &&
    !запасЛенты(channelId) &&
    !(channelId in state.лентаВПути) &&
    Date.now() - (state.подписаноВ[channelId] ?? 0) < FRESH_MS
  );
}

function запомнитьОткрытый(channelId: string): void {
  recent.splice(0, recent.length, ...[channelId, ...recent.filter((id) => id !== channelId)].slice(0, RECENT_LIMIT));
}

export function selectChannel(channelId: string, options: { освежение?: boolean; сервером?: boolean } = {}): void {
  const state = app();
  if (!me()) return;
  const isCurrent = captureSessionOwner();
  const listed = state.guild?.channels.find((channel) => channel.id === channelId);
  // A voice channel's text chat opens beside the room, never as the current channel.
  if (listed?.type === 'voice') return;
  const user = !options.освежение && !options.сервером;
  const guildId = state.channelGuild[channelId] ?? (listed ? state.guild!.id : null);
  const ageClosed = закрытВозрастом(state, channelId);
  const unreadLine = unreadLineOf(state, channelId);
  запомнитьОткрытый(channelId);
  setApp((current) => ({
    currentChannelId: channelId,
    ...(!options.освежение && !ageClosed ? { readMarks: { ...current.readMarks, [channelId]: unreadLine } } : {}),
    ...(!options.освежение ? { voiceChatShownNonce: current.voiceChatShownNonce + 1 } : {}),
    ...(user && current.view === 'boosts' && guildId !== null && guildId === current.currentGuildId ? { view: 'guild' as const } : {}),
  }));
  if (user && guildId) закрытьПрихожую(guildId);
  if (!options.освежение && !ageClosed) {
    markRead(channelId);
    сообщитьПросмотр();
  }
  if (user && channelId !== state.currentChannelId) присоединить(channelId);
  setApp((current) => trimHeld(current));
  if (ageClosed) return;
  const now = app();
  if (!options.освежение && now.messages[channelId] && !now.оторвано[channelId]) {
    if (свежая(now, channelId)) return;
    void ждатьВозобновления(channelId).then((resumed) => {
      if (!resumed && isCurrent()) void подтянутьЛенту(channelId);
    });
    return;
  }
  void подтянутьЛенту(channelId);
}

export function selectDm(dmId: string): void {
  enterDm(dmId);
  selectChannel(dmId);
}

function отказать(channelId: string): void {
  refused.splice(0, refused.length, ...[channelId, ...refused.filter((id) => id !== channelId)].slice(0, REFUSED_LIMIT));
}

function bumpedCut(state: AppState, channelId: string): Partial<AppState> {
  return { обрезкиЛенты: { ...state.обрезкиЛенты, [channelId]: (state.обрезкиЛенты[channelId] ?? 0) + 1 } };
}

/** A pins frame during a latest-page load: the page's pin list is older than it. */
export function пиныИзменились(channelId: string): void {
  const running = inFlight.get(channelId);
  if (running) running.pinsChanged = true;
}

/** Loads the latest page of a channel; a load in flight for the same resume epoch is shared. */
export function подтянутьЛенту(channelId: string): Promise<void> {
  const epoch = эпохаВозобновления();
  const running = inFlight.get(channelId);
  if (running && running.epoch === epoch) return running.job;
  const number = (loadNumber += 1);
  const pinsBefore = app().pins[channelId] ?? [];
  setApp((state) => ({ лентаВПути: { ...state.лентаВПути, [channelId]: number } }));
  const mine = () => app().лентаВПути[channelId] === number;
  const failed = (why: 'сеть' | 'закрыта') =>
    setApp((state) => {
      const failures = new Map(state.историяНеПришла).set(channelId, why);
      if (state.messages[channelId]) return { историяНеПришла: failures };
      // A closed channel still shows what arrived live and the user's unsent rows.
      const shown = why === 'закрыта' ? Feed.of([...боковойЗапас(channelId), ...восстановленныеСтроки(channelId)]) : Feed.empty;
      return { историяНеПришла: failures, messages: { ...state.messages, [channelId]: shown } };
    });
  const entry = { epoch, job: Promise.resolve(), pinsChanged: false };
  entry.job = (async () => {
    await loadWireValidation().catch(() => undefined);
    const read: ЧтениеИстории = await прочитатьИсторию(`history-tail:${channelId}`, `/api/channels/${encodeURIComponent(channelId)}/messages?with=pins`);
    if (read.вид === 'устарело' || !mine()) return;
    if (read.вид === 'истекло') return failed('сеть');
    const { outcome, operation } = read;
    if (!outcome.ok) {
      operation.release();
      if (outcome.status === 403) отказать(channelId);
      return failed(outcome.status === 403 ? 'закрыта' : 'сеть');
    }
    const page = прочитатьСтраницу(await outcome.json());
    if (!operation.current() || !mine()) return;
    operation.release();
    if (!page) return failed('сеть');
    принятьПоследнюю(channelId, page, epoch, entry.pinsChanged ? null : pinsBefore);
  })().finally(() => {
    if (inFlight.get(channelId) === entry) inFlight.delete(channelId);
    if (mine()) {
      setApp((state) => {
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
function принятьПоследнюю(channelId: string, page: Страница, epoch: number, pinsBefore: readonly string[] | null): void {
  if (page.messages.length === 0) отметитьГолову(channelId, null);
  else if (page.messages.length < HISTORY_PAGE) отметитьГолову(channelId, page.messages[0].id);
  let pins: string[] | null = null;
  if (page.pinIds === null) {
    if (!app().pins[channelId]) void loadPinIds(channelId);
  } else if (pinsBefore) {
    const now = app().pins[channelId] ?? [];
    const unpinned = new Set(pinsBefore.filter((id) => !now.includes(id)));
    pins = page.pinIds.filter((id) => !unpinned.has(id));
  }
  const detached = app().оторвано[channelId] === true;
  if (detached) обновитьЗапас(channelId, page.messages);
  setApp((state) => {
    const failures = new Map(state.историяНеПришла);
    failures.delete(channelId);
    const update: Partial<AppState> = {
      подписаноВ: { ...state.подписаноВ, [channelId]: Date.now() },
      историяНеПришла: failures,
      ...(pins ? { pins: { ...state.pins, [channelId]: pins } } : {}),
    };
    if (detached) return update;
    const old = state.messages[channelId];
    const merged = слитьПоследнюю(old ?? боковойЗапас(channelId), page.messages, восстановленныеСтроки(channelId));
    const { feed, cut } = state.читаетИсторию === channelId ? { feed: merged, cut: false } : обрезать(merged);
    const moved = old !== undefined && old.find(естьНаСервере)?.id !== feed.find(естьНаСервере)?.id;
    return { ...update, messages: { ...state.messages, [channelId]: feed }, ...(cut || moved ? bumpedCut(state, channelId) : {}) };
  });
  if (!detached) side.delete(channelId);
  отметитьЭпохуКанала(channelId, epoch);
  отметитьКурсор(channelId, page.jrev, true);
  послеПоследнейСтраницы(channelId);
}

export async function loadOlderMessages(channelId: string): Promise<ИтогСтраницы> {
  const oldest = (app().messages[channelId] ?? []).find(естьНаСервере);
  if (!oldest || heads.get(channelId) === oldest.id) return { added: 0, full: false, ok: true };
  const path = `/api/channels/${encodeURIComponent(channelId)}/messages?before=${encodeURIComponent(oldest.id)}`;
  const read = await страницаИстории(`history-older:${channelId}`, path, () => app().messages[channelId]?.find(естьНаСервере)?.id === oldest.id);
  if ('итог' in read) return read.итог;
  const { page } = read;
  const full = page.messages.length >= HISTORY_PAGE;
  let added = 0;
  setApp((state) => {
    const merged = слитьСтарую(state.messages[channelId] ?? [], page.messages);
    added = merged.added;
    return { messages: { ...state.messages, [channelId]: merged.feed } };
  });
  if (!full) отметитьГолову(channelId, app().messages[channelId]?.find(естьНаСервере)?.id ?? oldest.id);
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
  // A thread whose history is being read is not read yet.
  if (state.threads[channelId] && state.читаетИсторию === channelId) return;
  const hadSomething =
    (state.unread[channelId] ?? 0) > 0 || state.mentioned[channelId] === true || (state.threadUnread[channelId] ?? 0) > 0 || state.threadMentioned[channelId] === true;
  const now = new Date().toISOString();
  ownReadAt.set(channelId, Date.now());
  const thread = !!state.threads[channelId];
  setApp((current) => {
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
export function отметитьПрочитанноеПозже(channelId: string, upTo: string): void {
  if (!app().wsUp) {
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

export function saveReadState(): void {
  const state = app();
  writeLocal('quoval_unread', state.unread);
  writeLocal('quoval_mentioned', state.mentioned);
  writeLocal('quoval_lastread', state.lastRead);
}

/**
 * A `read` frame from this or another tab or device. Frames carrying a tab id come from this device and
 * keep the unread line; a frame without one keeps it only as the echo of this tab's own recent send
 * or read mark.
 */
export function принятьПрочтение(channelId: string, at: string | undefined, tab: string | undefined, ownRecently: boolean): void {
  const state = app();
  const advances = at !== undefined && Date.parse(at) > Date.parse(state.lastRead[channelId] ?? '1970-01-01T00:00:00Z');
  if (state.threads[channelId]) {
    if (advances) markThreadRead(channelId, at);
    return;
  }
  const unreadNow = (state.unread[channelId] ?? 0) > 0 || state.mentioned[channelId] === true;
  const own = tab !== undefined || ownRecently || Date.now() - (ownReadAt.get(channelId) ?? -Infinity) < OWN_READ_ECHO_MS;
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

/** Read times in bulk ({channelId: time}, from the bootstrap or the sign-in record). */
export function применитьПрочтения(reads: Readonly<Record<string, unknown>>): void {
  setApp((state) => {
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
    убратьИстёкшуюПечать();
    armTyping();
  }, Math.max(0, earliest - Date.now()) + 16);
}

function убратьИстёкшуюПечать(): void {
  const now = Date.now();
  setApp((state) => {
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
    убратьИстёкшуюПечать();
    armTyping();
  });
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

export function resetFeeds(): void {
  resetResume();
  resetMutes();
  recent.length = 0;
  refused.length = 0;
  side.clear();
  heads.clear();
  inFlight.clear();
  for (const entry of readMarkTimers.values()) clearTimeout(entry.timer);
  readMarkTimers.clear();
  for (const timer of restReadTimers.values()) clearTimeout(timer);
  restReadTimers.clear();
  ownReadAt.clear();
  if (typingTimer !== null) clearTimeout(typingTimer);
  typingTimer = null;
}

export { MAX_CHANNEL_MESSAGES };
