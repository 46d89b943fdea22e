// What the voice-room and share frames change: rosters, who watches whose share, the node's load,
// kicks and refusals of the user's call, and the frames handed on to the soundboard.
import type { ConnectionBoundReply, GatewayFrame } from '../../services/gateway/frame';
import { onConnectionFrame, onFrames, type FrameHandler, type FrameBody } from '../core/frames';
import { FRAME_SCHEMAS } from '../../shared/wire/frameSchemas';
import { человечноеОжидание, текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { безПустогоВКадре } from '../../shared/wire/slim';
import { uuidSchema } from '../../shared/wire/common';
import { checkSafely } from '../../shared/wireValidation';
import { sessionGeneration } from '../../services/session/signOutCleanup';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { forgetChannelRings, endIncomingCall } from './frames';
import { me } from '../core/currentUser';
import { причинаПрихожейИз, serviceToast, rememberCallEnd } from '../view';
import { toVoiceUser } from './voiceUser';
import { mediaSide, type ShareViewers, type CallEnd } from '../core/mediaLink';
import type { VoiceUser } from '../core/types';
import { app, inOneWrite } from '../core/useApp';
import { learnChannelGuilds } from '../chat';
import { setCalls } from './setCalls';
import { invitesTheUser } from './voiceInvite';
import type { CallsState } from './slice';
import { ownEntry } from '../core/keyed';

const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);
const dnd = () => useSession.getState().user?.status === 'dnd';
const entranceSoundsOn = () => useSession.getState().user?.settings?.entranceSoundsOff !== true;

const REJOIN_QUIET_MS = 3000;
const LEFT_KEPT = 200;
const LEFT_STALE_MS = 10_000;
const START_MOVES_MS = 2000;
const MAX_CUTS = 4096;

// Per channel and person: when they last left, to keep a quick rejoin quiet.
const leftAt = new Map<string, number>();
// Channels known to be deleted: their "channel closed" kicks need no words.
const deletedChannels = new Set<string>();

export function markDeletedChannels(ids: readonly string[]): void {
  for (const id of ids) deletedChannels.add(id);
}

export function resetVoiceFrames(): void {
  leftAt.clear();
  deletedChannels.clear();
}

const rosterOf = (users: unknown[], old: readonly VoiceUser[] = []): VoiceUser[] => {
  const byId = new Map(old.map((user) => [user.id, user]));
  return users.filter((user): user is FrameBody => obj(user) && str(user.id)).map((user) => toVoiceUser(user, byId.get(user.id as string)));
};

const liveSet = (roster: readonly VoiceUser[]) =>
  roster.filter((user) => user.sharing || user.cam).map((user) => `${user.id}:${user.sharing ? 's' : ''}${user.cam ? 'c' : ''}`).sort().join(',');
const namesSet = (roster: readonly VoiceUser[]) => roster.map((user) => `${user.id}:${user.name}`).sort().join(',');

function startsFrom(known: number | undefined, ageMs: unknown): number | undefined {
  if (typeof ageMs !== 'number' || !Number.isFinite(ageMs)) return known;
  const start = Date.now() - ageMs;
  return known !== undefined && Math.abs(known - start) < START_MOVES_MS ? known : start;
}

function rememberDepartures(channelId: string, ids: readonly string[]): void {
  const now = Date.now();
  for (const id of ids) leftAt.set(`${channelId}\n${id}`, now);
  if (leftAt.size <= LEFT_KEPT) return;
  for (const [key, at] of leftAt) if (now - at > LEFT_STALE_MS) leftAt.delete(key);
}

const leftJustNow = (channelId: string, id: string) => Date.now() - (leftAt.get(`${channelId}\n${id}`) ?? -Infinity) < REJOIN_QUIET_MS;

/** Join, leave and share cues of the user's own room. */
function playCues(channelId: string, old: readonly VoiceUser[], roster: readonly VoiceUser[], full: boolean): void {
  const sounds = mediaSide().звуки;
  if (!sounds) return;
  const self = me()?.steamId64;
  const before = new Map(old.map((user) => [user.id, user]));
  const now = new Map(roster.map((user) => [user.id, user]));
  if (full) {
    const arrived = roster.filter(
      (user) => user.id !== self && !before.has(user.id) && !leftJustNow(channelId, user.id) && !(user.joinSound !== undefined && entranceSoundsOn()),
    );
    const departed = old.filter((user) => user.id !== self && !now.has(user.id));
    if (arrived.length > 0) sounds.peerJoin(arrived.map((user) => user.name));
    if (departed.length > 0) sounds.peerLeave(departed.map((user) => user.name));
  }
  for (const user of roster) {
    const was = before.get(user.id);
    if (user.id === self || !was || was.sharing === user.sharing) continue;
    if (user.sharing) sounds.streamStart(user.name);
    else sounds.streamStop(user.name);
  }
}

function reconcileViewers(channelId: string, roster: readonly VoiceUser[]): void {
  const voice = mediaSide().голос;
  if (!voice || voice.звонок().channelId !== channelId) return;
  voice.сверитьЗрителей(
    roster.map((user) => user.id),
    roster.filter((user) => user.sharing).map((user) => user.id),
  );
}

function onVoiceState(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  const state = app();
  let cut: { realm: string; revision: number } | null = null;
  if (d.authority !== undefined) {
    const checked = checkSafely('voiceProjectionCutSchema', d.authority);
    if (!checked.success || !Array.isArray(d.users) || d.upd !== undefined) return;
    const { realm, revision } = checked.data as { realm: string; revision: number };
    if (state.voiceProjectionRealm !== null && state.voiceProjectionRealm !== realm) return;
    if (revision <= (ownEntry(state.voiceStateCuts, channelId) ?? -1)) return;
    if (!Object.hasOwn(state.voiceStateCuts, channelId) && Object.keys(state.voiceStateCuts).length >= MAX_CUTS) return;
    cut = { realm, revision };
  } else if (state.voiceProjectionRealm !== null) return;
  const old = ownEntry(state.voiceStates, channelId) ?? [];
  const full = !Array.isArray(d.upd);
  let roster: VoiceUser[];
  if (!full) {
    const deltas = new Map((d.upd as unknown[]).filter((entry): entry is FrameBody => obj(entry) && str(entry.id)).map((entry) => [entry.id as string, entry]));
    roster = old.map((user) => {
      const delta = deltas.get(user.id);
      if (!delta) return user;
      const next = { ...user };
      for (const key of ['muted', 'deafened', 'sharing', 'cam', 'srvMuted', 'srvDeafened'] as const) if (typeof delta[key] === 'boolean') next[key] = delta[key] as boolean;
      return next;
    });
  } else if (Array.isArray(d.users)) roster = rosterOf(d.users, old);
  else return;
  const present = new Set(roster.map((user) => user.id));
  setCalls((current) => {
    const update: Partial<CallsState> = { voiceStates: { ...current.voiceStates, [channelId]: roster } };
    const before = ownEntry(current.voiceStarts, channelId);
    const start = startsFrom(before, d.age);
    if (start !== before) update.voiceStarts = { ...current.voiceStarts, [channelId]: start as number };
    if (cut) {
      update.voiceProjectionRealm = cut.realm;
      update.voiceStateCuts = { ...current.voiceStateCuts, [channelId]: cut.revision };
    }
    const calling = ownEntry(current.звоним, channelId);
    if (full && calling && Object.keys(calling).some((id) => present.has(id))) {
      update.звоним = { ...current.звоним, [channelId]: Object.fromEntries(Object.entries(calling).filter(([id]) => !present.has(id))) };
    }
    if (namesSet(old) !== namesSet(roster)) update.voiceRosterVersion = current.voiceRosterVersion + 1;
    if (liveSet(old) !== liveSet(roster)) update.liveMediaVersion = current.liveMediaVersion + 1;
    return update;
  });
  if (full) rememberDepartures(channelId, old.filter((user) => !present.has(user.id)).map((user) => user.id));
  if (mediaSide().голос?.звонок().channelId === channelId) playCues(channelId, old, roster, full);
  reconcileViewers(channelId, roster);
  if (roster.length === 0) forgetChannelRings(channelId);
}

function onVoiceActivity(d: FrameBody): void {
  if (!obj(d.states)) return;
  const states = d.states;
  const frameGuilds = obj(d.channelGuild) ? Object.fromEntries(Object.entries(d.channelGuild).filter(([, guild]) => str(guild))) as Record<string, string> : {};
  const names = obj(d.channelName) ? Object.fromEntries(Object.entries(d.channelName).filter(([, name]) => str(name))) as Record<string, string> : {};
  const dmSnapshot = d.dmSnapshot === true;
  const shown = app().incomingCall;
  if (dmSnapshot && shown && str(shown.channelId)) {
    const room = states[shown.channelId];
    const inIt = mediaSide().голос?.звонок().channelId === shown.channelId;
    const notRinging = Array.isArray(d.ringing) && !d.ringing.includes(shown.channelId);
    if (!Array.isArray(room) || room.length === 0 || inIt || notRinging) endIncomingCall(shown.channelId);
  }
  inOneWrite(() => {
    learnChannelGuilds(frameGuilds);
    setCalls((state) => {
      const channelGuild = state.channelGuild;
      const voiceStates = { ...state.voiceStates };
      const voiceStarts = { ...state.voiceStarts };
      for (const [channelId, users] of Object.entries(states)) {
        if (Object.hasOwn(state.voiceStateCuts, channelId) || !Array.isArray(users)) continue;
        voiceStates[channelId] = rosterOf(users, ownEntry(state.voiceStates, channelId));
        const start = startsFrom(ownEntry(voiceStarts, channelId), obj(d.ages) ? ownEntry(d.ages, channelId) : undefined);
        if (start !== undefined) voiceStarts[channelId] = start;
      }
      const guilds = new Set(Object.values(frameGuilds));
      const isDmRoom = (channelId: string) => state.dms.some((dm) => dm.id === channelId) || !(channelId in channelGuild);
      for (const channelId of Object.keys(voiceStates)) {
        if (Object.hasOwn(states, channelId) || Object.hasOwn(state.voiceStateCuts, channelId)) continue;
        if (dmSnapshot ? isDmRoom(channelId) : guilds.has(channelGuild[channelId])) {
          delete voiceStates[channelId];
          delete voiceStarts[channelId];
        }
      }
      return {
        voiceStates,
        voiceStarts,
        voiceNames: { ...state.voiceNames, ...names },
        voiceRosterVersion: state.voiceRosterVersion + 1,
      };
    });
  });
}

function viewerMap(value: unknown): ShareViewers | null {
  if (!obj(value)) return null;
  const entries = Object.entries(value);
  return entries.every(([, viewers]) => Array.isArray(viewers) && viewers.every(str)) ? (Object.fromEntries(entries) as ShareViewers) : null;
}

function onViewers(d: FrameBody): void {
  const voice = mediaSide().голос;
  if (!voice || !str(d.channelId)) return;
  const snapshot = d.snapshot === true;
  if ('changes' in d) return voice.applyShareViewerFrame(d.channelId, d.changes, snapshot);
  if (str(d.viewer) && (d.sharer === null || str(d.sharer))) return voice.setShareViewer(d.channelId, d.viewer, d.sharer);
  const viewers = viewerMap(d.viewers);
  if (!viewers) return;
  if (d.replace !== true) return voice.setShareViewers(d.channelId, viewers, snapshot);
  const revision = Number.isSafeInteger(d.revision) && (d.revision as number) >= 0 ? (d.revision as number) : undefined;
  voice.replaceShareViewers(d.channelId, viewers, snapshot, revision, str(d.epoch) ? d.epoch : undefined);
}

function onViewer(d: FrameBody): void {
  const voice = mediaSide().голос;
  if (!voice || !str(d.channelId) || !str(d.viewer)) return;
  if (d.sharer === null || str(d.sharer)) voice.setShareViewer(d.channelId, d.viewer, d.sharer);
  else if (typeof d.on === 'boolean' && voice.звонок().channelId === d.channelId) voice.зрительПоказа(d.viewer, d.on);
}

function onLoad(d: FrameBody): void {
  const voice = mediaSide().голос;
  if (!voice || typeof d.heavy !== 'boolean') return;
  const call = voice.звонок();
  voice.задатьНагрузкуУзла(d.heavy);
  if (!d.heavy || call.нагрузкаУзла || !call.connected || !call.channelId) return;
  const self = me()?.steamId64;
  if ((app().voiceStates[call.channelId] ?? []).some((user) => user.sharing && user.id !== self)) {
    serviceToast('voice-load', 'Голосовой канал', 'Сервер голоса сейчас нагружен — чужие показы экрана временно в облегчённом качестве');
  }
}

function onMove(d: FrameBody): void {
  const voice = mediaSide().голос;
  if (!voice || !str(d.channelId) || !str(d.from) || voice.звонок().channelId !== d.from) return;
  const name = str(d.channelName) ? d.channelName : (app().voiceNames[d.channelId] ?? '');
  voice.join(d.channelId, name, 'channel', undefined, { безВопроса: true, безВида: true });
  serviceToast(`moved-${d.channelId}`, 'Вас перевели', str(d.by) && d.by !== '' ? `Вас перевели в «${name}» · ${d.by}` : `Вас перевели в «${name}».`);
}

const KICK_ACTORS: Readonly<Record<string, CallEnd>> = {
  switched: 'device',
  lost: 'lost',
  closed: 'channel',
  forbidden: 'channel',
  kicked: 'guild',
  banned: 'guild',
  left: 'guild',
  blocked: 'blocked',
  'node-full': 'full',
};
const SILENT_KICKS = new Set(['left', 'kicked', 'banned', 'timeout']);

function kickText(reason: string, name: string | null): string {
  switch (reason) {
    case 'closed':
      return name ? `Канал «${name}» удалён — звонок завершён` : 'Канал удалён — звонок завершён';
    case 'switched':
      return 'Звонок продолжен в другом месте — этот отключён';
    case 'forbidden':
      return name ? `Доступ к «${name}» закрыт — изменились ваши роли или правила канала` : 'Доступ к каналу закрыт — изменились ваши роли или правила канала';
    case 'blocked':
      return 'Вы заблокировали собеседника — звонок завершён';
    case 'lost':
      return 'Связь с голосом потеряна — зайдите заново';
    case 'node-full':
      return 'Голос сейчас заполнен целиком — все линии заняты. Попробуйте через минуту.';
    default:
      return name ? `Вас отключили от «${name}»` : 'Вас отключили от звонка';
  }
}

function onKicked(d: FrameBody): void {
  const frame = безПустогоВКадре('voice:kicked', d);
  const voice = mediaSide().голос;
  if (!voice || !str(frame.channelId) || !voice.voiceKickApplies(frame.channelId, frame.session)) return;
  const reason = str(frame.reason) ? frame.reason : '';
  rememberCallEnd(причинаПрихожейИз(reason));
  voice.leave({ by: KICK_ACTORS[reason] ?? 'kick' });
  if (SILENT_KICKS.has(reason) || (reason === 'closed' && deletedChannels.has(frame.channelId))) return;
  const name = str(frame.channelName) && frame.channelName !== '' ? frame.channelName : null;
  serviceToast(`kick-${frame.channelId}`, 'Голосовой канал', kickText(reason, name));
}

const REFUSAL_TITLES: Readonly<Record<string, string>> = { full: 'Канал заполнен', timeout: 'Вы в тайм-ауте', 'too-fast': 'Слишком часто', forbidden: 'Нет доступа' };

function refusalText(reason: string, name: string | null, limit: number, retryAfterMs: unknown): string {
  switch (reason) {
    case 'full':
      return `${name ? `В «${name}»` : 'Здесь'} уже ${limit} из ${limit} — подождите, пока кто-нибудь выйдет.`;
    case 'timeout':
      return 'На этом сервере вам временно закрыты голосовые каналы.';
    case 'forbidden':
      return `Вход в ${name ? `«${name}»` : 'этот канал'} для вас закрыт.`;
    case 'too-fast': {
      const wait = typeof retryAfterMs === 'number' && retryAfterMs > 0 ? человечноеОжидание(retryAfterMs) : null;
      return `Вы слишком часто переходите между каналами. ${wait ? `Можно снова через ${wait}.` : 'Подождите немного.'}`;
    }
    case 'unconfirmed':
      return 'Не удалось подтвердить подключение к этому звонку. Войдите ещё раз.';
    default:
      return 'Не удалось войти в канал.';
  }
}

function channelName(channelId: string): string | null {
  const state = app();
  return state.guild?.channels.find((channel) => channel.id === channelId)?.name ?? state.voiceNames[channelId] ?? null;
}

function onRefused(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const voice = mediaSide().голос;
  const call = voice?.звонок();
  const applies = d.session !== undefined ? !!voice?.voiceKickApplies(d.channelId, d.session) : !call?.regionConnection;
  if (!applies) return;
  voice?.dropPrefetchedToken(d.channelId);
  if (voice && call?.channelId === d.channelId) voice.leave({ by: 'channel' });
  const reason = str(d.reason) ? d.reason : '';
  if (reason === 'gone') return;
  const limit = typeof d.limit === 'number' ? d.limit : 0;
  serviceToast(`voice-refused-${d.channelId}`, REFUSAL_TITLES[reason] ?? 'Не удалось войти', refusalText(reason, channelName(d.channelId), limit, d.retryAfterMs));
}

const SOURCES = {
  screen: { id: 'screen-refused-', title: 'Демонстрация экрана', republish: 'Этот показ уже был отклонён. Остановите и запустите демонстрацию снова.' },
  camera: { id: 'cam-refused-', title: 'Камера', republish: 'Эта публикация камеры уже была отклонена. Выключите и включите камеру снова.' },
} as const;

function replaceRoster(channelId: string, users: unknown): void {
  if (!Array.isArray(users) || channelId in app().voiceStateCuts) return;
  setCalls((state) => ({
    voiceStates: { ...state.voiceStates, [channelId]: rosterOf(users, ownEntry(state.voiceStates, channelId)) },
    liveMediaVersion: state.liveMediaVersion + 1,
  }));
}

function onSourceRefused(kind: 'screen' | 'camera', d: FrameBody, reply?: ConnectionBoundReply): void {
  if (!str(d.channelId) || !str(d.reason)) return;
  const channelId = d.channelId;
  const voice = mediaSide().голос;
  const withSession = d.session !== undefined;
  if (withSession) {
    if (!reply?.current() || !voice) return;
    if (!checkSafely('voiceCallSessionSchema', d.session).success || !checkSafely('voiceSourcePublicationSchema', d.publication).success) return;
    if (!voice.voiceSourceRefusalApplies(channelId, d.session, kind, d.publication)) return;
  } else if (app().voiceProjectionRealm !== null) return;
  replaceRoster(channelId, d.users);
  if (voice && (withSession || !voice.звонок().regionConnection)) {
    if (kind === 'screen') voice.stopScreenShare();
    else voice.stopCamera();
  }
  const source = SOURCES[kind];
  const text = d.reason === 'source-publication-refused' ? source.republish : текстКодаОтказа({ error: d.reason });
  if (text === null) return;
  serviceToast(`${source.id}${d.reason}`, source.title, text, withSession ? {} : { where: app().voiceNames[channelId] ?? '' });
}

function onEntryAck(d: FrameBody, reply?: ConnectionBoundReply): void {
  const settle = mediaSide().entrySound;
  if (!settle || !reply?.current()) return;
  if (!str(d.ch) || d.ch.length > 64 || !uuidSchema.safeParse(d.r).success || typeof d.custom !== 'boolean') return;
  settle(d.ch, d.r as string, d.custom);
}

/** Soundboard frames go on only while the connection, the account and (for plays) the call stay the same. */
function toSoundboard(frame: GatewayFrame, reply?: ConnectionBoundReply): void {
  const load = mediaSide().panel;
  if (!load || !reply?.current()) return;
  const owner = captureSessionOwner();
  const generation = sessionGeneration();
  let callStays = () => true;
  if (frame.t === 'voice:sound') {
    const d = frame.d;
    const call = obj(d) && str(d.ch) ? mediaSide().голос?.callCheck(d.ch) : null;
    if (!call) return;
    const joining = obj(d) && d.k === 'join';
    if (joining && !entranceSoundsOn()) return;
    callStays = joining ? () => call() && entranceSoundsOn() : call;
  }
  const receivedAt = Date.now();
  const isCurrent = () => reply.current() && owner() && generation === sessionGeneration() && callStays();
  load().then(
    (intake) => {
      if (isCurrent()) intake(frame, receivedAt, isCurrent);
    },
    () => console.warn('[soundboard] Не удалось загрузить обработчик звука.'),
  );
}

const VOICE_FRAMES: Record<string, FrameHandler> = {
  'voice:state': onVoiceState,
  'voice:activity': onVoiceActivity,
  'voice:invite': (d) => {
    const frame = безПустогоВКадре('voice:invite', d);
    if (!invitesTheUser(frame)) return;
    setCalls({ voiceInvite: frame });
    if (!dnd()) mediaSide().звуки?.message(false);
  },
  'voice:move': onMove,
  'voice:viewers': onViewers,
  'voice:viewer': onViewer,
  'voice:load': onLoad,
  'voice:reannounce': (d) => {
    const voice = mediaSide().голос;
    if (voice && str(d.channelId) && voice.voiceKickApplies(d.channelId, d.session)) voice.reannounce();
  },
  'voice:kicked': onKicked,
  'voice-refused': onRefused,
  'screen-refused': (d, reply) => onSourceRefused('screen', d, reply),
  'cam-refused': (d, reply) => onSourceRefused('camera', d, reply),
  'voice:entry-ack': onEntryAck,
  'voice:sound': (d, reply) => toSoundboard({ t: 'voice:sound', d }, reply),
  'sounds:update': (d, reply) => toSoundboard({ t: 'sounds:update', d }, reply),
};

const ROUTE_JOBS_MAX = 8;
let routeJobs = 0;

/** `voice:route-notice`: receipted at once, then handed to the voice side, which may decline it. */
export function onRouteNotice(d: unknown, reply?: ConnectionBoundReply): void {
  if (!reply?.current()) return;
  const checked = checkSafely('voiceRouteNoticeSchema', d);
  if (!checked.success) return;
  const notice = checked.data as { receipt: string };
  reply.send({ t: 'voice:route-receipt', d: { receipt: notice.receipt } });
  const voice = mediaSide().голос;
  if (!voice || routeJobs >= ROUTE_JOBS_MAX) return;
  routeJobs += 1;
  voice
    .applyVoiceRouteNotice(notice, () => reply.current())
    .then(
      (result) => {
        if (result === 'declined' && reply.current()) reply.send({ t: 'voice:route-receipt', d: { receipt: notice.receipt, intent: 'declined' } });
      },
      () => undefined,
    )
    .finally(() => {
      routeJobs -= 1;
    });
}

/** The voice-room, share and soundboard frames, and the route notice the connection's filter ends. */
export function installVoiceFrames(): void {
  onFrames(VOICE_FRAMES);
  onConnectionFrame('voice:route-notice', FRAME_SCHEMAS['voice:route-notice'], (d, reply) => {
    onRouteNotice(d, reply);
    return true;
  });
}
