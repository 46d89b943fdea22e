// What each server frame changes in the store. Frames are read for the fields they need; a frame
// whose record fails its schema is dropped whole.
import type { ConnectionBoundReply } from '../../gateway/frame';
import { применитьОтклонения } from '../../shared/ceilings';
import { isSystemKind, звонокПропущен } from '../../shared/messages';
import { attachmentListPreview, attachmentPreviewLabel } from '../../shared/attachments';
import { строкаПревью } from '../../shared/text';
import { склонение } from '../../shared/text';
import { безПустогоВКадре } from '../../shared/wire/slim';
import { проверитьБезопасно } from '../../shared/wireValidation';
import { человечноеОжидание, текстКодаОтказа } from '../../refusals/refusalTexts';
import { useSession } from '../../session/useSession';
import { вставитьВЛенту, обрезать, МЕСТНЫЙ_НОМЕР, MAX_CHANNEL_MESSAGES } from './feedRules';
import {
  вБоковойЗапас,
  изменитьВЗапасе,
  отметитьПрочитанноеПозже,
  пиныИзменились,
  принятьПечать,
  принятьПрочтение,
  saveReadState,
  убратьПечать,
  уровеньУведомлений,
  видимаяЛента,
} from './history';
import { me } from '../core/currentUser';
import { праваВоВремяЗагрузки, присутствиеВоВремяЗагрузки } from '../guilds/guildLoadJournal';
import { loadEmoji, задатьПределЭмодзи } from '../expressions/guildEmoji';
import { освежитьМоиПрава } from '../guilds/ownPermissions';
import { принятьЗаглушку, принятьСнятиеЗаглушки } from './mutes';
import { вЗапас } from './historyWindow';
import { purgeDeniedChannelReads } from './deniedChannels';
import { writeLocal } from '../core/localWrites';
import { acknowledge, refuse, времяСвоейОтправки, текстОкончательногоОтказа } from './outbox';
import { изменитьРеакции, readReactionPatch } from './reactions';
import { receiveMessage } from './receiveMessage';
import { запомнитьОблик } from '../people/lookCaches';
import { useStickerLibraries } from '../expressions/stickerLibraries';
import { useGifFavourites } from '../expressions/gifFavourites';
import { onThreadFrame, onThreadMessage } from '../threads/threads';
import { принятьКадрСобытия } from '../guilds/guildEvents';
import { takePrivateReply } from './privateReplies';
import { принятьНастройкиИзКадра } from '../session/settingsSync';
import { отметитьКурсор, принятьВозобновление } from './resume';
import { onInvitation, СОБЫТИЯ, resetCallFrames, уйтиИзЗвонкаСервера } from '../calls/frames';
import { onRouteNotice, отметитьУдалённыеКаналы, resetVoiceFrames } from '../calls/voiceFrames';
export { toVoiceUser } from '../calls/voiceFrames';
import '../people/frames';
import { подтянутьЛенту as загрузитьПоследнюю } from './history';
import { dismissToast, toastsWith, служебныйТост } from '../view/toasts';
import { Feed } from './messageFeed';
import type { Message, Toast } from '../core/types';
import { закреплениеСохраняется } from '../people/social';
import { свёрнутоеСохраняется } from '../guilds/listOrders';
import { ролиПоУровню } from '../../shared/roleStyles';
import { app, setApp, type AppState } from '../core/useApp';
import { dispatchFrame, onConnectionFrame, onFrame, onFrameFamily, onRawFrame, receiveGatewayFrame, type FrameBody } from '../core/frames';
import { текстНеПроверенного } from './sendRefusalText';
import { сРеакциямиИз } from './reactions';
import { invalidateThreadPermissions } from '../threads/threads';
import { markWatchedGone, updateWatched } from './watchedMessages';
import { записатьВЖурнал } from '../people/dmJournal';
import { onOutgoing, onRepeatResult } from '../calls/calls';
import { закрытьПрихожую } from '../guilds/lobbies';

type Handler = (d: FrameBody, reply?: ConnectionBoundReply) => void;

const QUIET_RATE_TYPES = new Set(['typing', 'ping', 'presence:idle', 'presence:game', 'presence:viewing']);
const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);
const secondsUp = (ms: unknown) => Math.max(1, Math.ceil((typeof ms === 'number' && ms > 0 ? ms : 0) / 1000));

function dnd(): boolean {
  return useSession.getState().user?.status === 'dnd';
}

function isDenied(state: AppState, channelId: string): boolean {
  const perms = state.guild?.channelPerms;
  if (!perms || !(channelId in perms)) return false;
  return (perms[channelId] & 1024) === 0;
}

function channelName(state: AppState, channelId: string): string | undefined {
  return state.guild?.channels.find((channel) => channel.id === channelId)?.name ?? state.voiceNames[channelId];
}

function everyCopy(messageId: string, change: (message: Message) => Message): void {
  setApp((state) => {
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
  const checked = проверитьБезопасно('messageSchema', d.message);
  if (!checked.success) return;
  const user = me();
  const message = receiveMessage(checked.data as FrameBody, user?.steamId64);
  const channelId = message.channelId;
  const state = app();
  убратьПечать(channelId, message.authorId);
  const nonce = str(d.nonce) ? d.nonce : null;
  const pendingId = nonce ? МЕСТНЫЙ_НОМЕР + nonce : null;
  if (nonce) acknowledge(nonce, message);
  if (isDenied(state, channelId)) return;
  const guildId = str(d.guildId) ? d.guildId : (state.channelGuild[channelId] ?? null);
  const own = message.authorId === user?.steamId64;
  const system = isSystemKind(message.kind);
  const missed = user ? звонокПропущен(message, user.steamId64) : false;
  const mentions = message.mentions ?? [];
  const mentioned = !own && !!user && mentions.includes(user.steamId64);
  const notable = mentioned || mentions.includes('everyone');
  const level = уровеньУведомлений(state, channelId, guildId);
  const silenced = level === 'none' || (level === 'mentions' && !notable);
  const onScreen = видимаяЛента(state) === channelId && (typeof document === 'undefined' || document.hasFocus());
  const seenNow = onScreen && !own && (!system || missed);
  const held = channelId in state.messages;
  const detached = held && state.оторвано[channelId] === true;
  if (!held) вБоковойЗапас(message);
  else if (detached) вЗапас(message, pendingId);
  const inThread = !!app().threads[channelId] || app().myThreads.includes(channelId);
  // Messages of others that nobody sees count as unread, in the same update as the feed.
  const counted = !inThread && !own && !(system && !missed) && !onScreen;
  const toast = counted && !silenced && !message.invite && !dnd() ? messageToast(d, message, channelId, guildId) : null;
  setApp((current) => {
    const update: Partial<AppState> = {};
    if (toast) update.toasts = toastsWith(current.toasts, toast);
    if (counted) {
      update.unread = { ...current.unread, [channelId]: (current.unread[channelId] ?? 0) + 1 };
      if (notable && !silenced && !current.mentioned[channelId]) update.mentioned = { ...current.mentioned, [channelId]: true as const };
    }
    if (held && !detached) {
      const base = (current.messages[channelId] ?? Feed.empty).without(pendingId);
      const inserted = вставитьВЛенту(base, message);
      const { feed, cut } = current.читаетИсторию === channelId ? { feed: inserted, cut: false } : обрезать(inserted, MAX_CHANNEL_MESSAGES);
      update.messages = { ...current.messages, [channelId]: feed };
      if (cut) update.обрезкиЛенты = { ...current.обрезкиЛенты, [channelId]: (current.обрезкиЛенты[channelId] ?? 0) + 1 };
    }
    if (guildId) update.channelGuild = { ...current.channelGuild, [channelId]: guildId };
    const dm = current.dms.find((item) => item.id === channelId);
    if (dm && (!dm.lastMessage || Date.parse(dm.lastMessage.createdAt) <= Date.parse(message.createdAt))) {
      const preview = attachmentListPreview(message.attachments);
      update.dms = current.dms.map((item) =>
        item.id === channelId
          ? { ...item, lastMessage: { id: message.id, content: message.content, authorId: message.authorId, authorName: message.authorName, createdAt: message.createdAt, kind: message.kind, ...(preview ?? {}) } }
          : item,
      );
    }
    if (seenNow) update.lastRead = { ...current.lastRead, [channelId]: message.createdAt > (current.lastRead[channelId] ?? '') ? message.createdAt : current.lastRead[channelId] };
    return update;
  });
  if (seenNow) отметитьПрочитанноеПозже(channelId, message.createdAt);
  if (inThread) onThreadMessage(message);
  else if (counted) saveReadState();
}

/** The toast of a message nobody sees, in the words of the channel or conversation it came to. */
function messageToast(d: FrameBody, message: Message, channelId: string, guildId: string | null): Toast {
  const guild = guildId ? (app().guilds.find((item) => item.id === guildId) ?? null) : null;
  const name = channelName(app(), channelId) ?? (str(d.channelName) ? d.channelName : undefined);
  const group = app().dms.find((item) => item.id === channelId && item.type === 'group');
  const where = guildId ? `#${name ?? 'канал'} · ${guild?.name ?? 'сервер'}` : (group?.name ?? '');
  const preview = d.nsfw === true ? 'Сообщение в канале 18+' : message.content.trim() !== '' ? строкаПревью(message.content, {}, 200) : attachmentPreviewLabel(attachmentListPreview(message.attachments));
  return {
    id: message.id,
    authorName: message.bot?.name ?? message.authorName,
    authorSeed: message.authorId,
    authorAvatar: message.authorAvatar ?? null,
    preview,
    where,
    target: guildId ? { kind: 'guild', guildId, channelId } : { kind: 'dm', dmId: channelId },
  };
}

function onMessageEdit(d: FrameBody): void {
  const checked = проверитьБезопасно('messageSchema', d.message);
  if (!checked.success) return;
  const message = receiveMessage(checked.data as FrameBody, me()?.steamId64);
  const quoteOf = (row: Message): Message =>
    row.replyTo?.id === message.id && !row.replyTo.deleted ? { ...row, replyTo: { ...row.replyTo, content: message.content } } : row;
  изменитьВЗапасе(message.channelId, (list) => list.map((row) => (row.id === message.id ? сРеакциямиИз(message, row) : quoteOf(row))));
  updateWatched(message.id, (row) => сРеакциямиИз(message, row));
  setApp((state) => {
    const feed = state.messages[message.channelId];
    const update: Partial<AppState> = {};
    if (feed) update.messages = { ...state.messages, [message.channelId]: feed.update((row) => (row.id === message.id ? сРеакциямиИз(message, row) : quoteOf(row))) };
    update.toasts = state.toasts.map((toast) =>
      toast.id === message.id && toast.вид === undefined && (toast.повторов ?? 1) === 1 ? { ...toast, preview: строкаПревью(message.content, {}, 200) } : toast,
    );
    update.dms = state.dms.map((dm) => (dm.lastMessage?.id === message.id && !dm.lastMessage.deleted ? { ...dm, lastMessage: { ...dm.lastMessage, content: message.content } } : dm));
    return update;
  });
}

function removeMessages(channelId: string, ids: readonly string[]): void {
  const gone = new Set(ids);
  for (const id of ids) dismissToast(id);
  markWatchedGone((message) => gone.has(message.id));
  изменитьВЗапасе(channelId, (list) =>
    list.filter((row) => !gone.has(row.id)).map((row) => (row.replyTo && gone.has(row.replyTo.id) ? { ...row, replyTo: { ...row.replyTo, deleted: true } } : row)),
  );
  setApp((state) => {
    const deleted = new Set(state.deletedMessageIds);
    for (const id of ids) deleted.add(id);
    const trimmed = [...deleted].slice(-512);
    const feed = state.messages[channelId];
    const update: Partial<AppState> = { deletedMessageIds: new Set(trimmed) };
    if (state.pins[channelId]) update.pins = { ...state.pins, [channelId]: state.pins[channelId].filter((id) => !gone.has(id)) };
    let next: Feed | undefined;
    if (feed) {
      next = feed
        .keep((row) => !gone.has(row.id))
        .update((row) => (row.replyTo && gone.has(row.replyTo.id) ? { ...row, replyTo: { ...row.replyTo, deleted: true } } : row));
      update.messages = { ...state.messages, [channelId]: next };
    }
    update.dms = state.dms.map((dm) => {
      if (dm.id !== channelId || !dm.lastMessage?.id || !gone.has(dm.lastMessage.id)) return dm;
      const last = next?.lastConfirmed();
      return last
        ? { ...dm, lastMessage: { id: last.id, content: last.content, authorId: last.authorId, authorName: last.authorName, createdAt: last.createdAt } }
        : { ...dm, lastMessage: { ...dm.lastMessage, deleted: true } };
    });
    return update;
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
  const wait = человечноеОжидание(typeof frame.retryAfterMs === 'number' ? frame.retryAfterMs : 0);
  if (reason.startsWith('thread-')) setApp({ threadError: текстКодаОтказа({ error: reason }) });
  switch (reason) {
    case 'timeout': {
      const time = hhmm(frame.until);
      служебныйТост('timeout-self', 'Тайм-аут', time ? `Писать нельзя до ${time}.` : 'Сейчас писать нельзя: действует тайм-аут.');
      if (str(frame.until) && str(frame.guildId)) setApp((state) => ({ timeouts: { ...state.timeouts, [frame.guildId as string]: frame.until as string } }));
      return;
    }
    case 'slowmode':
      служебныйТост(`slowmode-${channelId}`, 'Медленный режим', `В этом канале можно писать реже. Ещё ${S} с.`);
      setApp((state) => ({ slowUntil: { ...state.slowUntil, [channelId]: Date.now() + (typeof frame.retryAfterMs === 'number' ? frame.retryAfterMs : 0) } }));
      return;
    case 'too-fast':
      служебныйТост('too-fast', 'Слишком быстро', `Вы отправляете сообщения слишком часто. Ещё ${S} с.`);
      return;
    case 'no-attach':
      служебныйТост('no-perm-no-attach', 'Файлы здесь нельзя', 'В этом канале нельзя прикреплять файлы. Текстом — можно.');
      return;
    case 'no-poll':
      служебныйТост('no-perm-no-poll', 'Опросы здесь нельзя', 'В этом канале нельзя заводить опросы. Отвечать на уже созданные — можно.');
      return;
    case 'empty':
      служебныйТост('send-empty', 'Нечего отправлять', 'В этом сообщении нет ни текста, ни вложения.');
      return;
    case 'rules':
      if (str(frame.guildId)) setApp({ знакомство: frame.guildId });
      return;
    case 'unverified': {
      служебныйТост('send-unverified', 'Здесь пока нельзя писать', текстНеПроверенного(frame));
      return;
    }
    case 'forward-no-edit':
    case 'forward-nsfw':
    case 'no-poll-close': {
      const titles: Record<string, string> = { 'forward-no-edit': 'Изменить нельзя', 'forward-nsfw': 'Переслать сюда нельзя', 'no-poll-close': 'Опрос не завершён' };
      служебныйТост(`send-${reason}`, titles[reason], текстОкончательногоОтказа(frame) ?? 'Сообщение не удалось доставить.', { тон: 'отказ' });
      return;
    }
    case 'forward-many': {
      const places = typeof frame.places === 'number' ? frame.places : 0;
      const body =
        frame.всего === true
          ? `Ваши пересылки ушли уже в ${places} ${склонение(places, ['разное место', 'разных места', 'разных мест'])} за последние минуты. Продолжить можно через ${wait}.`
          : `Это сообщение вы уже переслали в ${places} ${склонение(places, ['место', 'места', 'мест'])}. Ещё дальше — через ${wait}.`;
      служебныйТост('send-forward-many', frame.всего === true ? 'Слишком много пересылок' : 'Это сообщение уже разошлось', body);
      return;
    }
    case 'fanout': {
      const places = typeof frame.places === 'number' ? frame.places : 0;
      const where = places === 0 ? 'во много разных мест' : `в ${places} ${склонение(places, ['разный чат', 'разных чата', 'разных чатов'])}`;
      служебныйТост('send-fanout', 'Похоже на рассылку', `Одно и то же сообщение ушло ${where} подряд. Тот же текст сюда можно будет через ${wait} — или напишите своими словами прямо сейчас.`);
      return;
    }
    default:
      void SEND_REFUSALS;
      служебныйТост('send-refused', reason === 'i-blocked' ? 'Пользователь заблокирован' : 'Не доставлено', текстОкончательногоОтказа(frame) ?? 'Сообщение не удалось доставить.');
  }
}

function onRate(d: FrameBody): void {
  if (str(d.nonce)) refuse(d.nonce, d, true);
  if (str(d.dropped) && QUIET_RATE_TYPES.has(d.dropped)) return;
  служебныйТост('rate-limited', 'Слишком часто', `Подождите ${secondsUp(d.retryAfterMs)} с и попробуйте снова.`);
}

// Guilds, channels and members.
function removeGuildLocally(guildId: string): void {
  setApp((state) => {
    const channels = new Set(Object.entries(state.channelGuild).filter(([, guild]) => guild === guildId).map(([channel]) => channel));
    for (const channel of state.guild?.id === guildId ? state.guild.channels : []) channels.add(channel.id);
    const messages = Object.fromEntries(Object.entries(state.messages).filter(([channel]) => !channels.has(channel)));
    const channelGuild = Object.fromEntries(Object.entries(state.channelGuild).filter(([channel]) => !channels.has(channel)));
    const open = state.currentGuildId === guildId;
    return {
      guilds: state.guilds.filter((guild) => guild.id !== guildId),
      messages,
      channelGuild,
      ...(open ? { guild: null, currentGuildId: null, currentChannelId: null, view: state.view === 'guild' ? 'home' : state.view } : {}),
    };
  });
  закрытьПрихожую(guildId);
}

function guildName(guildId: string): string | undefined {
  return app().guilds.find((guild) => guild.id === guildId)?.name;
}

function patchOpenGuild(guildId: string, change: (guild: NonNullable<AppState['guild']>) => NonNullable<AppState['guild']>): void {
  setApp((state) => (state.guild?.id === guildId ? { guild: change(state.guild) } : {}));
}

// A level change puts the role styles it unlocks or locks in force at once; the stored choices stay.
function withLevelStyles(guild: NonNullable<AppState['guild']>): NonNullable<AppState['guild']> {
  if (!guild.roles) return guild;
  const roles = ролиПоУровню(guild.roles, guild.level);
  return roles === guild.roles ? guild : { ...guild, roles: [...roles] };
}

function onGuildUpdate(d: FrameBody, reply?: ConnectionBoundReply): void {
  if (!str(d.guildId)) return;
  const guildId = d.guildId;
  const patch: FrameBody = {};
  for (const key of ['name', 'icon', 'badge', 'ownerId', 'defaultNotificationLevel']) if (d[key] !== undefined) patch[key] = d[key];
  if (reply?.current()) for (const key of ['level', 'boosts', 'boostRevision']) if (d[key] !== undefined) patch[key] = d[key];
  const user = me();
  const before = app().guilds.find((guild) => guild.id === guildId);
  if (user && d.ownerId === user.steamId64 && before && before.ownerId !== user.steamId64) {
    служебныйТост(`owner-${guildId}`, 'Сервер', `Вам передали сервер «${str(d.name) ? d.name : before.name}». Теперь вы его владелец.`);
  }
  if (patch.level !== undefined && patch.level !== before?.level) useStickerLibraries.getState().ступень(guildId, str(patch.level) ? patch.level : null);
  const openOnly: FrameBody = {};
  for (const key of ['systemChannelId', 'afkChannelId', 'afkTimeoutSecs', 'memberListLabel', 'verification', 'invitesPaused', 'invitesPausedUntil', 'invitePauseServerNow', 'boostGoal', 'boostBarShown', 'header']) {
    if (d[key] !== undefined) openOnly[key] = d[key];
  }
  setApp((state) => ({
    guilds: state.guilds.map((guild) => (guild.id === guildId ? { ...guild, ...patch } : guild)),
    ...(state.guild?.id === guildId ? { guild: withLevelStyles({ ...state.guild, ...patch, ...openOnly }) } : {}),
  }));
  if (Number.isSafeInteger(d.emojiMax) && (d.emojiMax as number) >= 0) задатьПределЭмодзи(guildId, d.emojiMax as number);
}

function onChannelUpdate(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  const fields: FrameBody = {};
  for (const key of ['name', 'topic', 'private', 'nsfw', 'pinned', 'slowmode', 'userLimit']) if (d[key] !== undefined) fields[key] = d[key];
  setApp((state) => {
    if (fields.topic !== undefined && isDenied(state, channelId)) fields.topic = null;
    if (!state.guild?.channels.some((channel) => channel.id === channelId)) return {};
    const previous = state.guild.channels.find((channel) => channel.id === channelId);
    const update: Partial<AppState> = {
      guild: { ...state.guild, channels: state.guild.channels.map((channel) => (channel.id === channelId ? { ...channel, ...fields } : channel)) },
    };
    if (str(fields.name) && channelId in state.voiceNames) update.voiceNames = { ...state.voiceNames, [channelId]: fields.name };
    if (typeof fields.slowmode === 'number') {
      const end = state.slowUntil[channelId];
      const slowUntil = { ...state.slowUntil };
      if (fields.slowmode <= 0) delete slowUntil[channelId];
      else if (end !== undefined) {
        const next = previous?.slowmode === undefined ? Math.min(end, Date.now() + fields.slowmode * 1000) : end + (fields.slowmode - previous.slowmode) * 1000;
        if (next > Date.now()) slowUntil[channelId] = next;
        else delete slowUntil[channelId];
      }
      update.slowUntil = slowUntil;
    }
    return update;
  });
}

function onChannelDelete(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  отметитьУдалённыеКаналы([channelId]);
  setApp((state) => {
    const messages = { ...state.messages };
    delete messages[channelId];
    const voiceNames = { ...state.voiceNames };
    delete voiceNames[channelId];
    const guild = state.guild ? { ...state.guild, channels: state.guild.channels.filter((channel) => channel.id !== channelId) } : null;
    const current = state.currentChannelId === channelId ? (guild?.channels.find((channel) => channel.type === 'text')?.id ?? null) : state.currentChannelId;
    return { messages, voiceNames, guild, currentChannelId: current };
  });
}

function onChannelPerms(d: FrameBody): void {
  if (!str(d.guildId)) return;
  const items = Array.isArray(d.items) ? (d.items as FrameBody[]) : [{ channelId: d.channelId, permissions: d.permissions }];
  const valid = items.filter((item) => str(item.channelId) && typeof item.permissions === 'number') as { channelId: string; permissions: number }[];
  праваВоВремяЗагрузки(d.guildId, valid);
  patchOpenGuild(d.guildId, (guild) => ({
    ...guild,
    channelPerms: { ...(guild.channelPerms ?? {}), ...Object.fromEntries(valid.map((item) => [item.channelId, item.permissions])) },
  }));
  invalidateThreadPermissions(valid.map((item) => item.channelId));
  const denied = valid.filter((item) => (item.permissions & 1024) === 0).map((item) => item.channelId);
  if (denied.length === 0) return;
  purgeDeniedChannelReads(denied);
  setApp((state) => {
    const lost = state.currentChannelId !== null && denied.includes(state.currentChannelId);
    const next = lost ? (state.guild?.channels.find((channel) => channel.type === 'text' && !denied.includes(channel.id))?.id ?? null) : state.currentChannelId;
    return { currentChannelId: next };
  });
}

function onPresence(records: FrameBody[]): void {
  присутствиеВоВремяЗагрузки(records.flatMap((record) => (str(record.userId) ? [record.userId] : [])));
  setApp((state) => {
    const presence = { ...state.presence };
    const activity = { ...state.activity };
    for (const record of records) {
      if (!str(record.userId)) continue;
      const online = record.online === true;
      presence[record.userId] = online;
      if (!online) delete activity[record.userId];
      else {
        const known = activity[record.userId] ?? {};
        const next = { ...known };
        for (const key of ['idle', 'game', 'games', 'manual', 'custom', 'voice', 'voiceKind']) if (record[key] !== undefined) next[key] = record[key];
        if (record.idle === undefined) next.idle = false;
        activity[record.userId] = next;
      }
    }
    return { presence, activity };
  });
}

export function применитьДельтуДрузей(delta: FrameBody): void {
  setApp((state) => {
    const touched = new Set<string>();
    const idOf = (person: unknown) => (obj(person) && str(person.steamId64) ? person.steamId64 : null);
    for (const key of ['friends', 'incoming', 'outgoing'] as const) for (const person of (Array.isArray(delta[key]) ? delta[key] : []) as FrameBody[]) {
      const id = idOf(person);
      if (id) touched.add(id);
    }
    const removals = (Array.isArray(delta.remove) ? delta.remove : []) as FrameBody[];
    for (const entry of removals) if (str(entry.id)) touched.add(entry.id);
    const strip = (list: Record<string, unknown>[]) => list.filter((person) => !touched.has(idOf(person) ?? ''));
    const given = (key: string) => ((Array.isArray(delta[key]) ? delta[key] : []) as FrameBody[]).filter((person) => idOf(person));
    const friendsGiven = given('friends');
    const friends = state.friends.map((friend) => friendsGiven.find((person) => idOf(person) === idOf(friend)) ?? friend).filter((friend) => !removals.some((entry) => entry.id === idOf(friend)) && (!touched.has(idOf(friend) ?? '') || friendsGiven.some((person) => idOf(person) === idOf(friend))));
    for (const person of friendsGiven) if (!friends.some((friend) => idOf(friend) === idOf(person))) friends.push(person);
    const incoming = [...given('incoming'), ...strip(state.incoming)];
    const outgoing = [...given('outgoing'), ...strip(state.outgoing)];
    const removedIncoming = removals.filter((entry) => entry.from === 'incoming' && state.incoming.some((person) => idOf(person) === entry.id)).length;
    const takeTotal = typeof delta.incomingTotal === 'number' && typeof delta.incomingTotalT === 'number' && delta.incomingTotalT >= state.incomingTotalT;
    const newIncoming = given('incoming').filter((person) => !state.incoming.some((known) => idOf(known) === idOf(person))).length;
    return {
      friends,
      incoming,
      outgoing,
      incomingTotal: takeTotal ? (delta.incomingTotal as number) : Math.max(0, state.incomingTotal + newIncoming - removedIncoming),
      incomingTotalT: takeTotal ? (delta.incomingTotalT as number) : state.incomingTotalT,
    };
  });
}

function saveList(key: string, stateKey: 'dmOrder' | 'dmPins' | 'collapsed' | 'guildOrder', value: unknown): void {
  if (!Array.isArray(value) || !value.every(str)) return;
  setApp({ [stateKey]: value } as Partial<AppState>);
  writeLocal(key, value);
}

function removeDm(id: string): void {
  setApp((state) => ({
    dms: state.dms.filter((dm) => dm.id !== id),
    ...(state.currentDmId === id ? { currentDmId: null, view: 'home' as const } : {}),
  }));
}

function onPollUpdate(d: FrameBody): void {
  const frame = безПустогоВКадре('poll:update', d);
  if (!str(frame.messageId) || !obj(frame.poll)) return;
  const poll = { closesAt: null, ...(frame.poll as FrameBody) };
  everyCopy(frame.messageId, (message) => ({ ...message, poll: { ...(poll as NonNullable<Message['poll']>), mine: message.poll?.mine ?? [] } }));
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
      служебныйТост(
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
    const checked = проверитьБезопасно('linkPreviewSchema', d.preview);
    if (checked.success) everyCopy(d.messageId, (message) => ({ ...message, preview: checked.data as Message['preview'] }));
  },
  'send-refused': onSendRefused,
  rate: onRate,
  typing: (d) => {
    if (!str(d.channelId) || !obj(d.user) || !str(d.user.id) || !str(d.user.name) || isDenied(app(), d.channelId)) return;
    if (d.user.id === me()?.steamId64) return;
    принятьПечать(d.channelId, { id: d.user.id, name: d.user.name });
  },
  'pins:update': (d) => {
    if (!str(d.channelId) || !Array.isArray(d.ids) || isDenied(app(), d.channelId)) return;
    отметитьКурсор(d.channelId, d.jrev, false);
    пиныИзменились(d.channelId);
    setApp((state) => ({ pins: { ...state.pins, [d.channelId as string]: (d.ids as unknown[]).filter(str) } }));
  },
  'poll:update': onPollUpdate,
  'poll:mine': (d) => {
    if (!str(d.messageId) || !Array.isArray(d.mine)) return;
    everyCopy(d.messageId, (message) => (message.poll ? { ...message, poll: { ...message.poll, mine: d.mine as number[] } } : message));
  },
  'react:update': (d) => {
    if (d.gone === true && str(d.channelId) && str(d.messageId)) return removeMessages(d.channelId, [d.messageId]);
    if (str(d.channelId)) отметитьКурсор(d.channelId, d.jrev, false);
    const patch = readReactionPatch(d);
    if (patch) изменитьРеакции(patch.messageId, { вид: 'patch', patch });
  },
  'resume:delta': (d) => {
    if (!str(d.channelId) || isDenied(app(), d.channelId)) return;
    const channelId = d.channelId;
    if (!принятьВозобновление(channelId, d)) return;
    for (const raw of Array.isArray(d.reactions) ? d.reactions : []) {
      const patch = readReactionPatch(raw);
      if (patch) изменитьРеакции(patch.messageId, { вид: 'patch', patch });
    }
    if (Array.isArray(d.pinIds) && d.pinIds.every(str)) onEvent({ t: 'pins:update', d: { channelId, ids: d.pinIds } });
    for (const thread of Array.isArray(d.threads) ? d.threads : []) onEvent({ t: 'thread:activity', d: thread });
  },
  'resume:stale': (d) => {
    if (!str(d.channelId)) return;
    const waited = принятьВозобновление(d.channelId, null);
    if (!waited && (app().currentChannelId === d.channelId || app().currentDmId === d.channelId)) void загрузитьПоследнюю(d.channelId);
  },
  'react-refused': (d) => {
    if (d.gone === true && str(d.channelId) && str(d.messageId)) return removeMessages(d.channelId, [d.messageId]);
    const patch = readReactionPatch(d);
    if (patch) изменитьРеакции(patch.messageId, { вид: 'patch', patch });
    const text = текстКодаОтказа({ error: d.reason });
    if (text) служебныйТост(`react-refused-${String(d.reason)}`, 'Реакция', text);
  },
  read: (d) => {
    if (!str(d.channelId)) return;
    const own = Date.now() - времяСвоейОтправки(d.channelId) < 3000;
    принятьПрочтение(d.channelId, str(d.at) ? d.at : undefined, str(d.tab) ? d.tab : undefined, own);
  },
  'read:guild': (d) => {
    if (!Array.isArray(d.channelIds)) return;
    for (const channelId of d.channelIds.filter(str)) принятьПрочтение(channelId, str(d.at) ? d.at : undefined, undefined, false);
  },
  'mute:set': (d) => {
    if (str(d.targetId)) принятьЗаглушку(d.targetId, str(d.until) ? d.until : null, d.level);
  },
  'mute:clear': (d) => {
    if (str(d.targetId)) принятьСнятиеЗаглушки(d.targetId);
  },
  presence: (d) => onPresence([безПустогоВКадре('presence', d)]),
  'presence:check': (d) => {
    if (Array.isArray(d.offline)) onPresence(d.offline.filter(str).map((userId) => ({ userId, online: false })));
  },
  'presence:snapshot': (d) => {
    if (Array.isArray(d.users)) onPresence(d.users.filter(obj));
  },
  'friends:sync': (d) => {
    if (obj(d.delta)) применитьДельтуДрузей(d.delta);
  },
  'friend:nickname': (d) => {
    if (!str(d.userId)) return;
    setApp((state) => {
      const friendNicknames = { ...state.friendNicknames };
      if (str(d.nickname) && d.nickname !== '') friendNicknames[d.userId as string] = d.nickname;
      else delete friendNicknames[d.userId as string];
      return { friendNicknames };
    });
  },
  'user:update': (d) => {
    if (!str(d.userId)) return;
    const id = d.userId;
    запомнитьОблик(id, d);
    const fields: FrameBody = {};
    for (const key of ['name', 'avatar', 'frame', 'nameplate', 'nameStyle', 'badge']) if (d[key] !== undefined) fields[key] = d[key];
    const session = useSession.getState();
    if (session.user?.steamId64 === id) {
      const next = { ...session.user };
      if (str(d.name) && d.name !== '') next.name = d.name;
      if (d.avatar !== undefined) next.avatar = d.avatar as string | null;
      useSession.setState({ user: next });
    }
    const patchPerson = <T extends Record<string, unknown>>(person: T): T => (person.steamId64 === id ? { ...person, ...fields } : person);
    setApp((state) => {
      const inRoster = Object.values(state.voiceStates).some((roster) => roster.some((user) => user.id === id));
      return {
        friends: state.friends.map(patchPerson),
        incoming: state.incoming.map(patchPerson),
        outgoing: state.outgoing.map(patchPerson),
        dms: state.dms.map((dm) => ({ ...dm, members: dm.members.map(patchPerson) })),
        ...(state.guild ? { guild: { ...state.guild, members: state.guild.members.map((member) => (member.look ? member : patchPerson(member))) } } : {}),
        ...(inRoster
          ? {
              voiceStates: Object.fromEntries(
                Object.entries(state.voiceStates).map(([channel, roster]) => [channel, roster.map((user) => (user.id === id && str(d.name) ? { ...user, name: d.name } : user))]),
              ),
              voiceRosterVersion: state.voiceRosterVersion + 1,
            }
          : {}),
      };
    });
  },
  'dm:left': (d) => {
    if (!str(d.id) || !str(d.userId) || d.userId === me()?.steamId64) return;
    записатьВЖурнал('left', d);
    setApp((state) => ({
      dms: state.dms.map((dm) => (dm.id === d.id ? { ...dm, members: dm.members.filter((member) => member.steamId64 !== d.userId), ...(str(d.createdBy) ? { createdBy: d.createdBy } : {}) } : dm)),
    }));
  },
  'dm:owner': (d) => {
    записатьВЖурнал('owner', d);
    if (str(d.id) && str(d.createdBy)) setApp((state) => ({ dms: state.dms.map((dm) => (dm.id === d.id ? { ...dm, createdBy: d.createdBy as string } : dm)) }));
  },
  'dm:gone': (d) => {
    записатьВЖурнал('gone', d);
    if (str(d.id)) removeDm(d.id);
  },
  'dm:order': (d) => saveList('quoval_dm_order', 'dmOrder', d.order),
  // The user's own pending save of pins or collapsed categories wins over an echo of an older state.
  'dm:pins': (d) => {
    if (!закреплениеСохраняется()) saveList('quoval_dm_pins', 'dmPins', d.pins);
  },
  'me:collapsed': (d) => {
    if (!свёрнутоеСохраняется()) saveList('quoval_cat_collapsed_all', 'collapsed', d.collapsed);
  },
  'guild:order': (d) => saveList('quoval_guild_order', 'guildOrder', d.order),
  'notice:new': (d) => {
    if (!str(d.id)) return;
    setApp((state) => (state.notices.some((notice) => notice.id === d.id) ? {} : { notices: [d, ...state.notices] }));
  },
  'notice:gone': (d) => setApp((state) => ({ notices: state.notices.filter((notice) => notice.id !== d.id) })),
  'notice:read': (d) => setApp((state) => ({ notices: Array.isArray(d.список) ? (d.список as FrameBody[]) : state.notices.filter((notice) => notice.id !== d.id) })),
  'support:read': () => setApp({ supportUnread: 0 }),
  'support:update': (d) => {
    setApp((state) => ({ supportVersion: state.supportVersion + 1, ...(d.kind === 'reply' ? { supportUnread: state.supportUnread + 1 } : {}) }));
    if (d.kind === 'reply') служебныйТост('support', 'Поддержка', 'На ваше обращение пришёл новый ответ.');
  },
  'guild:update': onGuildUpdate,
  'guild:delete': (d) => {
    if (!str(d.guildId)) return;
    const guild = app().guilds.find((item) => item.id === d.guildId);
    const open = app().guild?.id === d.guildId ? (app().guild?.channels ?? []).map((channel) => channel.id) : [];
    const channels = [...new Set([...open, ...Object.entries(app().channelGuild).filter(([, id]) => id === d.guildId).map(([channel]) => channel)])];
    отметитьУдалённыеКаналы(channels);
    уйтиИзЗвонкаСервера(d.guildId);
    for (const channel of channels) dismissToast(`kick-${channel}`);
    removeGuildLocally(d.guildId);
    if (guild && guild.ownerId !== me()?.steamId64) служебныйТост(`guild-deleted-${d.guildId}`, 'Сервер', `Сервер «${guild.name}» удалён`);
  },
  'guild:kicked': (d) => {
    if (!str(d.guildId)) return;
    const name = guildName(d.guildId);
    уйтиИзЗвонкаСервера(d.guildId);
    removeGuildLocally(d.guildId);
    служебныйТост(`kicked-${d.guildId}`, 'Сервер', `Вас удалили с сервера «${name ?? 'сервера'}»`);
  },
  'guild:banned': (d) => {
    if (!str(d.guildId)) return;
    const name = guildName(d.guildId);
    removeGuildLocally(d.guildId);
    if (app().officialGuild?.id === d.guildId) setApp({ officialGuild: null });
    служебныйТост(`banned-${d.guildId}`, name ? `Бан на «${name}»` : 'Бан на сервере', str(d.reason) && d.reason !== '' ? `Причина: ${d.reason}` : 'Вернуться по приглашению не получится.');
  },
  'guild:layout': (d) => {
    if (!str(d.guildId) || !Array.isArray(d.channels) || !Array.isArray(d.categories)) return;
    patchOpenGuild(d.guildId, (guild) => {
      const known = new Map(guild.channels.map((channel) => [channel.id, channel]));
      const readable = (id: string) => !guild.channelPerms || !(id in guild.channelPerms) || (guild.channelPerms[id] & 1024) !== 0;
      const channels = (d.channels as FrameBody[])
        .filter((channel) => str(channel.id))
        .map((channel) => ({ ...(known.get(channel.id as string) ?? {}), ...channel, ...(readable(channel.id as string) ? {} : { topic: null }) })) as typeof guild.channels;
      return { ...guild, channels, categories: d.categories as typeof guild.categories };
    });
  },
  'channel:create': (d) => {
    const frame = безПустогоВКадре('channel:create', d);
    if (!str(frame.guildId) || !obj(frame.channel) || !str(frame.channel.id)) return;
    const channel = { categoryId: null, topic: null, ...frame.channel } as NonNullable<AppState['guild']>['channels'][number];
    setApp((state) => {
      const update: Partial<AppState> = { channelGuild: { ...state.channelGuild, [channel.id]: frame.guildId as string } };
      if (channel.type === 'voice') update.voiceNames = { ...state.voiceNames, [channel.id]: channel.name };
      const guild = state.guild;
      if (guild && guild.id === frame.guildId && !guild.channels.some((item) => item.id === channel.id)) update.guild = { ...guild, channels: [...guild.channels, channel] };
      return update;
    });
  },
  'channel:update': onChannelUpdate,
  'channel:delete': onChannelDelete,
  'channel:perms': onChannelPerms,
  'roles:update': (d) => {
    if (str(d.guildId) && Array.isArray(d.roles)) patchOpenGuild(d.guildId, (guild) => ({ ...guild, roles: d.roles as typeof guild.roles }));
  },
  'member:add': (d) => {
    if (!str(d.guildId) || !obj(d.member) || !str(d.member.steamId64)) return;
    const member = { avatar: null, nickname: null, ...d.member } as NonNullable<AppState['guild']>['members'][number];
    patchOpenGuild(d.guildId, (guild) =>
      guild.members.some((item) => item.steamId64 === member.steamId64)
        ? { ...guild, members: guild.members.map((item) => (item.steamId64 === member.steamId64 ? member : item)) }
        : { ...guild, members: [...guild.members, member], memberCount: (guild.memberCount ?? guild.members.length) + 1 },
    );
  },
  'member:remove': (d) => {
    if (!str(d.guildId) || !str(d.userId)) return;
    patchOpenGuild(d.guildId, (guild) => ({
      ...guild,
      members: guild.members.filter((member) => member.steamId64 !== d.userId),
      memberCount: Math.max(0, (guild.memberCount ?? guild.members.length) - 1),
    }));
  },
  'member:update': (d) => {
    if (!str(d.guildId) || !str(d.userId)) return;
    patchOpenGuild(d.guildId, (guild) => ({
      ...guild,
      members: guild.members.map((member) => {
        if (member.steamId64 !== d.userId) return member;
        const next = { ...member };
        if (d.nickname !== undefined) next.nickname = d.nickname as string | null;
        if ((d.role === 'admin' || d.role === 'member') && member.role !== 'owner') next.role = d.role;
        if (obj(d.look)) next.look = d.look;
        return next;
      }),
    }));
    if (d.userId === me()?.steamId64 && d.role !== undefined) void освежитьМоиПрава(d.guildId);
  },
  'emoji:update': (d) => {
    if (str(d.guildId) && app().emoji[d.guildId]) void loadEmoji(d.guildId, true);
  },
  'sticker:update': (d) => {
    if (str(d.guildId)) useStickerLibraries.getState().кадр(d.guildId);
  },
  'gif:favorites': (d) => useGifFavourites.getState().кадр(d),
  'member:timeout': (d) => {
    if (!str(d.guildId) || !str(d.userId) || app().guild?.id !== d.guildId) return;
    setApp((state) => {
      const timeouts = { ...state.timeouts };
      if (str(d.until) && Date.parse(d.until) > Date.now()) timeouts[d.userId as string] = d.until;
      else delete timeouts[d.userId as string];
      return { timeouts };
    });
  },
  'member:voice-restriction': (d) => {
    const frame = безПустогоВКадре('member:voice-restriction', d);
    if (!str(frame.guildId) || !str(frame.userId) || app().guild?.id !== frame.guildId) return;
    setApp((state) => {
      const voiceRestrictions = { ...state.voiceRestrictions };
      const muted = frame.muted === true;
      const deafened = frame.deafened === true;
      if (muted || deafened) voiceRestrictions[frame.userId as string] = { muted, deafened };
      else delete voiceRestrictions[frame.userId as string];
      return { voiceRestrictions };
    });
  },
  'mod:log': (d) => {
    if (str(d.text)) служебныйТост(`mod-${d.text}`, 'Модерация', d.text);
  },
  'bans:changed': (d) => {
    if (d === (app().currentGuildId as unknown)) setApp((state) => ({ баныОбновлены: state.баныОбновлены + 1 }));
  },
  'invites:changed': (d) => {
    if (d === (app().currentGuildId as unknown)) setApp((state) => ({ ссылкиОбновлены: state.ссылкиОбновлены + 1 }));
  },
  'ceilings:update': (d) => {
    if (!Array.isArray(d)) return;
    const refusals = применитьОтклонения(d as never);
    if (refusals.length > 0) console.warn(`потолки: живая правка не применена — ${refusals.join('; ')}`);
  },
  'me:ceilings': (d) => {
    const session = useSession.getState();
    if (!session.user) return;
    const ceilings = obj(d.ceilings) ? Object.fromEntries(Object.entries(d.ceilings).filter(([, value]) => Number.isSafeInteger(value) && (value as number) > 0)) : {};
    const user = { ...session.user };
    if (Object.keys(ceilings).length > 0) user.ceilings = ceilings;
    else delete user.ceilings;
    useSession.setState({ user });
  },
  settings: (d) => принятьНастройкиИзКадра(d),
  pong: (d) => {
    if (typeof d.at === 'number') setApp({ wsPing: Math.max(0, Date.now() - d.at) });
  },
  'bot:private': (d) => {
    const user = me();
    if (user) void takePrivateReply(d, user.steamId64);
  },
};

// These types carry a bare value rather than an object.
const RAW_TYPES = new Set(['bans:changed', 'invites:changed', 'ceilings:update']);
for (const [type, handler] of Object.entries(HANDLERS)) {
  if (RAW_TYPES.has(type)) onRawFrame(type, handler as (d: unknown, reply?: ConnectionBoundReply) => void);
  else onFrame(type, handler);
}
onFrameFamily('thread:', (frame) => onThreadFrame(frame));
onFrameFamily('event:', (frame) => принятьКадрСобытия(frame, СОБЫТИЯ));

onConnectionFrame('voice:state', (d, reply) => {
  if (reply && !reply.current()) return true;
  if (obj(d) && d.authority !== undefined && reply?.current()) reply.send({ t: 'call:invitation-sync', d: {} });
  return false;
});
onConnectionFrame('call:invitation-wake', (_d, reply) => {
  if (reply?.current()) reply.send({ t: 'call:invitation-sync', d: {} });
  return true;
});
for (const [type, handler] of [
  ['call:invitation', onInvitation],
  ['call:outgoing', onOutgoing],
  ['call:repeat-result', onRepeatResult],
  ['voice:route-notice', onRouteNotice],
] as const) {
  onConnectionFrame(type, (d, reply) => {
    handler(d, reply);
    return true;
  });
}

/** The dispatcher: every server frame passes through here. */
export const onEvent = dispatchFrame;

/** In front of the dispatcher: receipts and connection-bound frames. */
export const onGatewayFrame = receiveGatewayFrame;

export function resetFrameHandlers(): void {
  resetCallFrames();
  resetVoiceFrames();
}
