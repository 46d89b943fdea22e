// What the message frames change: feeds, previews, typing, pins, polls, reactions, read marks and
// mutes. Frames are read for the fields they need; a frame whose record fails its schema is dropped
// whole.
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import { isSystemKind, звонокПропущен, путьСообщения } from '../../shared/messages';
import { склонение } from '../../shared/text';
import { безПустогоВКадре } from '../../shared/wire/slim';
import { waitPhrase, текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { insertIntoFeed, trimFeed, МЕСТНЫЙ_НОМЕР, MAX_CHANNEL_MESSAGES } from './feedRules';
import { keepAside, changeAside, notePinsChanged, подтянутьЛенту as loadLatest } from './history';
import { markReadSoon, takeReadMark, saveReadState } from './readState';
import { takeTyping, dropTyping, withoutTypist } from './typing';
import { notificationLevel } from './notifyLevels';
import { showSystemNotice } from '../core/systemNotice';
import { forget as forgetOverlayCards, notice as noticeOverlayCard } from '../../services/desktop/overlayCardFeed';
import { afterFrames } from '../core/burstEffects';
import { flashTaskbar } from '../../services/desktop/desktopActions';
import { видимаяЛента } from './visibleFeed';
import { me } from '../core/currentUser';
import { takeMute, takeUnmute } from './mutes';
import { intoReserve } from './historyWindow';
import { finalRefusalText } from '../../services/refusals/sendRefusalTexts';
import { acknowledge, refuse, ownSendTime } from './outboxSend';
import { changeReactions, readReactionPatch, withReactionsOf } from './reactionCopies';
import { receiveMessage } from './receiveMessage';
import { editedToast, messageToast } from './messageToast';
import { dropPendingInteraction, takePrivateReply } from './privateReplies';
import { noteCursor, takeResume } from './resume';
import { dismissToast, reviseToast, serviceToast, showToast, открытьЗнакомство } from '../view';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app, inOneWrite, madeByThisWrite, ownedByThisWrite, peekApp } from '../core/useApp';
import { setChat } from './setChat';
import type { ChatState } from './slice';
import { dmLastMessages } from './dmLastMessages';
import { dispatchFrame, onFrames, type FrameBody } from '../core/frames';
import { unverifiedText } from './sendRefusalText';
import { markWatchedGone, updateWatched } from './watchedMessages';
import { tellMessageChange } from './messageChanges';
import type { WireMessage } from '../../shared/wire/chat';
import { isDenied } from './channelAccess';
import { ownEntry, withOwnEntry } from '../core/keyed';
import { noteTimeout } from './timeouts';

type Handler = (d: FrameBody, reply?: ConnectionBoundReply) => void;

const QUIET_RATE_TYPES = new Set(['typing', 'ping', 'presence:idle', 'presence:game', 'presence:viewing']);
const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);
const secondsUp = (ms: unknown) => Math.max(1, Math.ceil((typeof ms === 'number' && ms > 0 ? ms : 0) / 1000));

// Threads take the messages posted in them and the refusals of sends to them; their module hands in
// how when it loads.
let threadMessage: (message: Message) => void = () => undefined;
let threadRefusal: (text: string | null) => void = () => undefined;

export function passThreadMessagesTo(take: (message: Message) => void): void {
  threadMessage = take;
}

export function passThreadRefusalsTo(take: (text: string | null) => void): void {
  threadRefusal = take;
}

function dnd(): boolean {
  return useSession.getState().user?.status === 'dnd';
}

function everyCopy(messageId: string, change: (message: Message) => Message): void {
  setChat((state) => {
    let changed = false;
    const messages = { ...state.messages };
    for (const [channelId, feed] of Object.entries(state.messages)) {
      const next = feed.replace(messageId, change);
      if (next === feed) continue;
      messages[channelId] = next;
      changed = true;
    }
    return changed ? { messages } : {};
  });
}

function onMessageNew(d: FrameBody): void {
  const user = me();
  const message = receiveMessage(d.message as FrameBody, user?.steamId64);
  const channelId = message.channelId;
  const state = peekApp();
  const nonce = str(d.nonce) ? d.nonce : null;
  const pendingId = nonce ? МЕСТНЫЙ_НОМЕР + nonce : null;
  if (nonce) acknowledge(nonce, message);
  // A bot's public answer settles the call that waited for it.
  if (message.bot?.via?.interaction) dropPendingInteraction(message.bot.via.interaction);
  if (isDenied(state, channelId)) return dropTyping(channelId, message.authorId);
  const guildId = str(d.guildId) ? d.guildId : (state.channelGuild[channelId] ?? null);
  const own = message.authorId === user?.steamId64;
  const system = isSystemKind(message.kind);
  const missed = user ? звонокПропущен(message, user.steamId64) : false;
  const mentions = message.mentions ?? [];
  const mentioned = !own && !!user && mentions.includes(user.steamId64);
  const notable = mentioned || mentions.includes('everyone');
  const level = notificationLevel(state, channelId, guildId);
  const silenced = level === 'none' || (level === 'mentions' && !notable);
  const onScreen = видимаяЛента(state) === channelId && (typeof document === 'undefined' || document.hasFocus());
  const seenNow = onScreen && !own && (!system || missed);
  const held = Object.hasOwn(state.messages, channelId);
  const detached = held && state.оторвано[channelId] === true;
  if (!held) keepAside(message);
  else if (detached) intoReserve(message, pendingId);
  const inThread = !!peekApp().threads[channelId] || peekApp().myThreads.includes(channelId);
  // Messages of others that nobody sees count as unread, in the same update as the feed.
  const counted = !inThread && !own && !(system && !missed) && !onScreen;
  const toast = counted && !silenced && !message.invite && !dnd() ? messageToast(d, message, channelId, guildId) : null;
  inOneWrite(() => {
    setChat((current) => {
      // The author stops typing in the same update.
      const update: Partial<ChatState> = withoutTypist(current, channelId, message.authorId);
      if (counted) {
        update.unread = withOwnEntry(current.unread, channelId, (ownEntry(current.unread, channelId) ?? 0) + 1);
        if (notable && !silenced && !ownEntry(current.mentioned, channelId)) update.mentioned = withOwnEntry(current.mentioned, channelId, true as const);
      }
      if (held && !detached) {
        const before = ownEntry(current.messages, channelId) ?? Feed.empty;
        const base = before.without(pendingId);
        // A feed that an earlier message of this burst made, unseen since, grows in place.
        const inserted = insertIntoFeed(base, message, base === before && ownedByThisWrite(before));
        const { feed, cut } = current.читаетИсторию === channelId ? { feed: inserted, cut: false } : trimFeed(inserted, MAX_CHANNEL_MESSAGES);
        update.messages = withOwnEntry(current.messages, channelId, feed);
        madeByThisWrite(feed);
        if (cut) update.обрезкиЛенты = withOwnEntry(current.обрезкиЛенты, channelId, (ownEntry(current.обрезкиЛенты, channelId) ?? 0) + 1);
      }
      if (guildId && current.channelGuild[channelId] !== guildId) update.channelGuild = { ...current.channelGuild, [channelId]: guildId };
      if (seenNow) {
        const before = ownEntry(current.lastRead, channelId);
        update.lastRead = withOwnEntry(current.lastRead, channelId, before !== undefined && before >= message.createdAt ? before : message.createdAt);
      }
      return update;
    });
    if (toast) showToast(toast);
    dmLastMessages().arrived(channelId, message);
  });
  // The system's notification and the taskbar flash too, for a window out of sight; both skip a
  // focused one.
  // In a burst only the channel's last notice would stay on screen: the others are never made.
  if (toast) {
    const notice = () =>
      showSystemNotice(toast.authorName, toast.preview, {
        tag: `msg:${channelId}`,
        messageId: message.id,
        url: путьСообщения(guildId ?? null, channelId, message.id),
        icon: toast.authorAvatar,
      });
    afterFrames('notice:msg', notice, channelId);
    afterFrames('taskbar-flash', flashTaskbar);
    // A direct message that asks for the user's attention also reaches a game's overlay.
    if (toast.target?.kind === 'dm') {
      noticeOverlayCard(
        { id: message.id, channel: channelId, at: Date.now(), author: toast.authorName, authorId: message.authorId, avatar: toast.authorAvatar ?? null, place: toast.where ?? '', text: toast.preview },
        typeof document !== 'undefined' && document.hasFocus(),
      );
    }
  }
  if (seenNow) markReadSoon(channelId, message.createdAt);
  if (inThread) threadMessage(message);
  else if (counted) saveReadState();
}

function onMessageEdit(d: FrameBody): void {
  const record = d.message as WireMessage;
  const message = receiveMessage(record, me()?.steamId64);
  const quoteOf = (row: Message): Message =>
    row.replyTo?.id === message.id && !row.replyTo.deleted ? { ...row, replyTo: { ...row.replyTo, content: message.content } } : row;
  changeAside(message.channelId, (list) => list.map((row) => (row.id === message.id ? withReactionsOf(message, row) : quoteOf(row))));
  updateWatched(message.id, (row) => withReactionsOf(message, row));
  tellMessageChange({ вид: 'edit', message: record });
  inOneWrite(() => {
    setChat((state) => {
      const feed = ownEntry(state.messages, message.channelId);
      return feed ? { messages: { ...state.messages, [message.channelId]: feed.update((row) => (row.id === message.id ? withReactionsOf(message, row) : quoteOf(row))) } } : {};
    });
    reviseToast(message.id, (toast) => (toast.вид === undefined && (toast.повторов ?? 1) === 1 ? editedToast(toast, message) : toast));
    dmLastMessages().edited(message);
  });
}

function removeMessages(channelId: string, ids: readonly string[]): void {
  const gone = new Set(ids);
  for (const id of ids) dismissToast(id);
  forgetOverlayCards(ids);
  markWatchedGone((message) => gone.has(message.id));
  tellMessageChange({ вид: 'gone', channelId, ids });
  changeAside(channelId, (list) =>
    list.filter((row) => !gone.has(row.id)).map((row) => (row.replyTo && gone.has(row.replyTo.id) ? { ...row, replyTo: { ...row.replyTo, deleted: true } } : row)),
  );
  inOneWrite(() => {
    setChat((state) => {
      const deleted = new Set(state.deletedMessageIds);
      for (const id of ids) deleted.add(id);
      const trimmed = [...deleted].slice(-512);
      const feed = ownEntry(state.messages, channelId);
      const pins = ownEntry(state.pins, channelId);
      const update: Partial<ChatState> = { deletedMessageIds: new Set(trimmed) };
      if (pins) update.pins = withOwnEntry(state.pins, channelId, pins.filter((id) => !gone.has(id)));
      if (feed) {
        const next = feed
          .keep((row) => !gone.has(row.id))
          .update((row) => (row.replyTo && gone.has(row.replyTo.id) ? { ...row, replyTo: { ...row.replyTo, deleted: true } } : row));
        update.messages = { ...state.messages, [channelId]: next };
      }
      return update;
    });
    dmLastMessages().gone(channelId, gone, ownEntry(app().messages, channelId)?.lastConfirmed());
  });
}

const SEND_REFUSALS: Record<string, [string, string]> = {
  'too-fast': ['too-fast', 'Слишком быстро'],
  'no-attach': ['no-perm-no-attach', 'Файлы здесь нельзя'],
  'no-poll': ['no-perm-no-poll', 'Опросы здесь нельзя'],
  empty: ['send-empty', 'Нечего отправлять'],
};

function hhmm(iso: unknown): string | null {
  const at = typeof iso === 'string' ? Date.parse(iso) : typeof iso === 'number' ? iso : NaN;
  if (!Number.isFinite(at)) return null;
  const date = new Date(at);
  return `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;
}

function onSendRefused(d: FrameBody): void {
  const frame = безПустогоВКадре('send-refused', d);
  if (str(frame.nonce)) refuse(frame.nonce, frame, false);
  const reason = str(frame.reason) ? frame.reason : '';
  const channelId = str(frame.channelId) ? frame.channelId : '';
  const S = secondsUp(frame.retryAfterMs);
  const wait = waitPhrase(typeof frame.retryAfterMs === 'number' ? frame.retryAfterMs : 0);
  if (reason.startsWith('thread-')) threadRefusal(текстКодаОтказа({ error: reason }));
  switch (reason) {
    case 'timeout': {
      const time = hhmm(frame.until);
      serviceToast('timeout-self', 'Тайм-аут', time ? `Писать нельзя до ${time}.` : 'Сейчас писать нельзя: действует тайм-аут.');
      if (str(frame.until) && str(frame.guildId)) noteTimeout(frame.guildId, frame.until);
      return;
    }
    case 'slowmode':
      serviceToast(`slowmode-${channelId}`, 'Медленный режим', `В этом канале можно писать реже. Ещё ${S} с.`);
      setChat((state) => ({ slowUntil: { ...state.slowUntil, [channelId]: Date.now() + (typeof frame.retryAfterMs === 'number' ? frame.retryAfterMs : 0) } }));
      return;
    case 'too-fast':
      serviceToast('too-fast', 'Слишком быстро', `Вы отправляете сообщения слишком часто. Ещё ${S} с.`);
      return;
    case 'no-attach':
      serviceToast('no-perm-no-attach', 'Файлы здесь нельзя', 'В этом канале нельзя прикреплять файлы. Текстом — можно.');
      return;
    case 'no-poll':
      serviceToast('no-perm-no-poll', 'Опросы здесь нельзя', 'В этом канале нельзя заводить опросы. Отвечать на уже созданные — можно.');
      return;
    case 'empty':
      serviceToast('send-empty', 'Нечего отправлять', 'В этом сообщении нет ни текста, ни вложения.');
      return;
    case 'rules':
      if (str(frame.guildId)) открытьЗнакомство(frame.guildId);
      return;
    case 'unverified': {
      serviceToast('send-unverified', 'Здесь пока нельзя писать', unverifiedText(frame));
      return;
    }
    case 'forward-no-edit':
    case 'forward-nsfw':
    case 'no-poll-close': {
      const titles: Record<string, string> = { 'forward-no-edit': 'Изменить нельзя', 'forward-nsfw': 'Переслать сюда нельзя', 'no-poll-close': 'Опрос не завершён' };
      serviceToast(`send-${reason}`, titles[reason], finalRefusalText(frame) ?? 'Сообщение не удалось доставить.', { тон: 'отказ' });
      return;
    }
    case 'forward-many': {
      const places = typeof frame.places === 'number' ? frame.places : 0;
      const body =
        frame.всего === true
          ? `Ваши пересылки ушли уже в ${places} ${склонение(places, ['разное место', 'разных места', 'разных мест'])} за последние минуты. Продолжить можно ${wait}.`
          : `Это сообщение вы уже переслали в ${places} ${склонение(places, ['место', 'места', 'мест'])}. Ещё дальше — ${wait}.`;
      serviceToast('send-forward-many', frame.всего === true ? 'Слишком много пересылок' : 'Это сообщение уже разошлось', body);
      return;
    }
    case 'fanout': {
      const places = typeof frame.places === 'number' ? frame.places : 0;
      const where = places === 0 ? 'во много разных мест' : `в ${places} ${склонение(places, ['разный чат', 'разных чата', 'разных чатов'])}`;
      serviceToast('send-fanout', 'Похоже на рассылку', `Одно и то же сообщение ушло ${where} подряд. Тот же текст сюда можно будет ${wait} — или напишите своими словами прямо сейчас.`);
      return;
    }
    default:
      void SEND_REFUSALS;
      serviceToast('send-refused', reason === 'i-blocked' ? 'Пользователь заблокирован' : 'Не доставлено', finalRefusalText(frame) ?? 'Сообщение не удалось доставить.');
  }
}

function onRate(d: FrameBody): void {
  if (str(d.nonce)) refuse(d.nonce, d, true);
  if (str(d.dropped) && QUIET_RATE_TYPES.has(d.dropped)) return;
  serviceToast('rate-limited', 'Слишком часто', `Подождите ${secondsUp(d.retryAfterMs)} с и попробуйте снова.`);
}

function onPollUpdate(d: FrameBody): void {
  const { messageId, poll } = d as { messageId: string; poll: Omit<NonNullable<Message['poll']>, 'mine'> };
  everyCopy(messageId, (message) => ({ ...message, poll: { ...poll, mine: message.poll?.mine ?? [] } }));
}

function onPollMine(d: FrameBody): void {
  const { messageId, mine } = d as { messageId: string; mine: number[] };
  everyCopy(messageId, (message) => (message.poll ? { ...message, poll: { ...message.poll, mine } } : message));
}

const HANDLERS: Record<string, Handler> = {
  'msg:new': onMessageNew,
  'msg:edit': onMessageEdit,
  'msg:delete': (d) => {
    if (str(d.channelId) && str(d.id)) removeMessages(d.channelId, [d.id]);
  },
  'msg:bulk-delete': (d) => {
    if (!str(d.channelId) || !Array.isArray(d.ids)) return;
    const ids = d.ids.filter(str);
    removeMessages(d.channelId, ids);
    const skipped = typeof d.пропущены === 'number' ? d.пропущены : 0;
    if (skipped > 0) {
      const removed = typeof d.удалено === 'number' ? d.удалено : ids.length;
      serviceToast(
        'bulk-delete-partial',
        'Удаление',
        removed > 0 ? `Удалено ${removed}, пропущено ${skipped} — на них не хватило прав или они уже удалены.` : 'Ничего не удалено: на выбранное не хватило прав или оно уже удалено.',
        { тон: 'отказ' },
      );
    }
  },
  'msg:preview': (d) => {
    if (!str(d.messageId) || !str(d.channelId) || d.sourceDigest !== undefined) return;
    if (app().deletedMessageIds.has(d.messageId) || isDenied(app(), d.channelId)) return;
    everyCopy(d.messageId, (message) => ({ ...message, preview: d.preview as Message['preview'] }));
  },
  'send-refused': onSendRefused,
  rate: onRate,
  typing: (d) => {
    if (!str(d.channelId) || !obj(d.user) || !str(d.user.id) || !str(d.user.name) || isDenied(peekApp(), d.channelId)) return;
    if (d.user.id === me()?.steamId64) return;
    takeTyping(d.channelId, { id: d.user.id, name: d.user.name });
  },
  'pins:update': (d) => {
    if (!str(d.channelId) || !Array.isArray(d.ids) || isDenied(app(), d.channelId)) return;
    noteCursor(d.channelId, d.jrev, false);
    notePinsChanged(d.channelId);
    setChat((state) => ({ pins: { ...state.pins, [d.channelId as string]: (d.ids as unknown[]).filter(str) } }));
  },
  'poll:update': onPollUpdate,
  'poll:mine': onPollMine,
  'react:update': (d) => {
    if (d.gone === true && str(d.channelId) && str(d.messageId)) return removeMessages(d.channelId, [d.messageId]);
    if (str(d.channelId)) noteCursor(d.channelId, d.jrev, false);
    const patch = readReactionPatch(d);
    if (patch) changeReactions(patch.messageId, { вид: 'patch', patch });
  },
  'resume:delta': (d) => {
    if (!str(d.channelId) || isDenied(app(), d.channelId)) return;
    const channelId = d.channelId;
    if (!takeResume(channelId, d)) return;
    for (const raw of Array.isArray(d.reactions) ? d.reactions : []) {
      const patch = readReactionPatch(raw);
      if (patch) changeReactions(patch.messageId, { вид: 'patch', patch });
    }
    if (Array.isArray(d.pinIds) && d.pinIds.every(str)) dispatchFrame({ t: 'pins:update', d: { channelId, ids: d.pinIds } });
    for (const thread of Array.isArray(d.threads) ? d.threads : []) dispatchFrame({ t: 'thread:activity', d: thread });
  },
  'resume:stale': (d) => {
    if (!str(d.channelId)) return;
    const waited = takeResume(d.channelId, null);
    if (!waited && (app().currentChannelId === d.channelId || app().currentDmId === d.channelId)) void loadLatest(d.channelId);
  },
  'react-refused': (d) => {
    if (d.gone === true && str(d.channelId) && str(d.messageId)) return removeMessages(d.channelId, [d.messageId]);
    const patch = readReactionPatch(d);
    if (patch) changeReactions(patch.messageId, { вид: 'patch', patch });
    const text = текстКодаОтказа({ error: d.reason });
    if (text) serviceToast(`react-refused-${String(d.reason)}`, 'Реакция', text);
  },
  read: (d) => {
    if (!str(d.channelId)) return;
    const own = Date.now() - ownSendTime(d.channelId) < 3000;
    takeReadMark(d.channelId, str(d.at) ? d.at : undefined, str(d.tab) ? d.tab : undefined, own);
  },
  'read:guild': (d) => {
    if (!Array.isArray(d.channelIds)) return;
    for (const channelId of d.channelIds.filter(str)) takeReadMark(channelId, str(d.at) ? d.at : undefined, undefined, false);
  },
  'mute:set': (d) => {
    if (str(d.targetId)) takeMute(d.targetId, str(d.until) ? d.until : null, d.level);
  },
  'mute:clear': (d) => {
    if (str(d.targetId)) takeUnmute(d.targetId);
  },
  'bot:private': (d) => {
    const user = me();
    if (user) void takePrivateReply(d, user.steamId64);
  },
};

export const installChatFrames = (): void => onFrames(HANDLERS);
