// Entering a call: the questions first, the microphone permission, the grant, the room (see
// roomSeam), then the announcement to the service. A ladder's or a restore's rejoin reports how it
// went to its caller.
import { captureSessionOwner } from '../../services/session/useSession';
import { validateStrictly } from '../../shared/wireValidation';
import type { VoiceDmCallExpectation } from '../../shared/wire/voice';
import { mediaSide } from '../core/mediaLink';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { isIgnored } from '../people';
import { openSettings, serviceToast } from '../view';
import { announceCall } from './callAnnouncement';
import { CAPTURE_UNCONFIRMED, RETIREMENT_IN_FLIGHT, captureLatchArmed, retirementInFlight } from './captureLatch';
import { hideCallMediaSession, showCallMediaSession } from './callMediaSession';
import { callQuestions } from './callQuestions';
import { dmPurposeFor, rememberDmAdopter } from './dmContinuation';
import { removeCallRecord } from './callRecord';
import { keepCallRecord } from './callKeeping';
import { currentRoom, nextVoiceSeq, setCurrentRoom, voiceSeq } from './currentRoom';
import { newEntryCue } from './entryCue';
import { GrantRefusal, requestGrant } from './grant';
import { NATIVE_PHYSICAL_UNCONFIRMED_TEXT } from '../../services/refusals/mediaRefusalTexts';
import { joinFailure, type JoinFailure } from './joinFailure';
import { beginJoin, grantSignal, joinGeneration, pendingJoinChannel, settleJoin } from './joinProgress';
import { countJoinStep, joinWaitSeconds } from './joinRate';
import type { JoinOutcome, Rejoin } from './callRequests';
import { endLadder, ladderRejoinBody, ladderRunning } from './ladder';
import { leave } from './leave';
import { applyMicToRoom, micGate, toggleMute } from './microphone';
import { NATIVE_CONNECT_LIMIT_MS, nativeFailureKind, nativeJoinFailed, nativePlan, tryReleaseCaptureLatch } from './nativeJoin';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { checkMicPermission } from './micPermission';
import { AUDIO_LEG_MOVED, fetchAudioLegToken } from './legTokens';
import { dropPrefetchedToken, takePrefetchedGrant } from './prefetch';
import { rememberPageGrant, sessionFields } from './regionalCall';
import { handlersFor } from './roomHandlers';
import { loadVoiceRoom, RoomUnavailable, type SessionIdentity } from './roomSeam';
import { callFields, type CallKind } from './state';
import { askWanted, rememberAsk, writeText } from './storedSettings';
import { setVoice, voice } from './voiceCell';
import { SFU_URL_KEY } from './warmSfu';


export interface JoinOptions {
  /** The DM call this join answers or carries on; checked before anything else. */
  dmInvitation?: unknown;
  безВопроса?: boolean;
  сменаРешена?: boolean;
  безВида?: boolean;
  входРешён?: () => void;
}

const STOPPED: JoinOutcome = { kind: 'stopped' };
const CONNECT_LIMIT_MS = 30_000;
const SIGNAL_RETRY_MS = 1500;
const TITLE = 'Голосовой канал';
const RESTORE_FAILED = 'Не удалось восстановить звонок — вернём при появлении сети';
const VOICE_USED_KEY = 'quoval:голос-был';
const DM_GONE = 'Этот звонок уже недоступен.';

function within<T>(promise: Promise<T>, ms: number, label: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(label)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Where a conversation belongs: its guild, or "dm:" and its id. */
export function местоКанала(channelId: string): string {
  return app().dms.some((dm) => dm.id === channelId) ? `dm:${channelId}` : (app().channelGuild[channelId] ?? '');
}

/** A guild conversation is named with its guild: "{channel} · {guild}". */
export function подписьРазговора(channelId: string, name: string): string {
  const guildId = app().channelGuild[channelId];
  const guild = guildId ? app().guilds.find((item) => item.id === guildId) : undefined;
  return guild ? `${name} · ${guild.name}` : name;
}

/** Moving to another place's conversation asks first, unless the user said not to on this device. */
export async function switchConfirmed(channelId: string, channelName: string, kind: CallKind): Promise<boolean> {
  const now = voice();
  const ask = callQuestions();
  if (!ask || !now.channelId || now.channelId === channelId || !askWanted('switchCall')) return true;
  if (местоКанала(now.channelId) === местоКанала(channelId)) return true;
  const target = kind === 'channel' ? подписьРазговора(channelId, channelName) : channelName;
  const from = now.channelName ? (now.kind === 'channel' ? подписьРазговора(now.channelId, now.channelName) : now.channelName) : null;
  const message = from ? `Сейчас вы в «${from}». Переход в «${target}» завершит этот разговор.` : `Переход в «${target}» завершит текущий разговор.`;
  const owner = captureSessionOwner();
  const seq = voiceSeq();
  const { go, askAgain } = await ask.switchCall(message);
  if (!askAgain) rememberAsk('switchCall', false);
  return go && owner() && seq === voiceSeq();
}

async function besideIgnoredConfirmed(channelId: string): Promise<boolean> {
  const ask = callQuestions();
  const ignored = (app().voiceStates[channelId] ?? []).filter((person) => isIgnored(person.id));
  if (!ask || ignored.length === 0) return true;
  const names = ignored.map((person) => person.name).join(', ');
  const whom = ignored.length === 1 ? 'этого человека' : 'этих людей';
  return ask.enterBesideIgnored(`Здесь ${names}: вы игнорируете ${whom}. В разговоре слышно и видно всех, игнор этого не меняет.`);
}

interface Attempt {
  channelId: string;
  channelName: string;
  kind: CallKind;
  guildId: string | null;
  rejoin: Rejoin | undefined;
  options: JoinOptions;
  hand: boolean;
  intoAnother: boolean;
  seq: number;
  owner: () => boolean;
  phases: { name: string; ms: number }[];
  dmInvitation: VoiceDmCallExpectation | undefined;
}

/** Steps from the grant to the announcement; throws what failed. */
async function connectCall(attempt: Attempt): Promise<JoinOutcome> {
  const { channelId, kind, rejoin, options, seq, owner } = attempt;
  const stepStart = Date.now();
  const native = await nativePlan();
  if (seq !== voiceSeq() || !owner()) return STOPPED;
  // A fresh regional grant must not be an earlier connection's.
  const warmed = rejoin?.freshRegionalGrant || attempt.dmInvitation ? null : takePrefetchedGrant(channelId, native !== null);
  const climbing = rejoin?.by === 'ladder' ? ladderRejoinBody() : null;
  const ask = {
    current: () => seq === voiceSeq() && owner(),
    ...(climbing ? { rejoin: climbing } : {}),
    ...(attempt.dmInvitation ? { dmInvitation: attempt.dmInvitation } : {}),
    ...(native ? { native: native.sfuHosts ? { sfuHosts: native.sfuHosts } : {} } : {}),
  };
  const [grant, factory] = await Promise.all([warmed ?? requestGrant(channelId, kind, grantSignal(), ask), loadVoiceRoom()]);
  attempt.phases.push({ name: warmed ? 'токен (был готов) и SDK' : 'токен и SDK', ms: Date.now() - stepStart });
  if (seq !== voiceSeq() || !owner()) return STOPPED;
  native?.seam.declined(grant.nativeDeclined);
  // Without an audio token, now or after the page leg joined, the page engine carries the call.
  const nativeAudioToken = native && grant.audioToken ? grant.audioToken : null;
  const nativeAudioAfterPage =
    native && grant.nativeAudioAfterPage ? (identity: SessionIdentity, signal: AbortSignal) => fetchAudioLegToken({ channelId, kind, grant, current: ask.current, ask }, identity, signal) : null;
  setVoice({ regionConnection: grant.connection, noStream: grant.noStream, noCam: grant.noCam, запретРепутации: grant.standing, ...(grant.guildId && kind === 'channel' ? { guildId: grant.guildId } : {}) });
  writeText(SFU_URL_KEY, grant.url);
  if (!factory) throw new RoomUnavailable();
  const room = factory(handlersFor(seq));
  setCurrentRoom(room);
  rememberPageGrant(room, grant.pageGrant);
  room.prepare(grant.url, grant.token);
  const connectStart = Date.now();
  const limit = nativeAudioToken || nativeAudioAfterPage ? NATIVE_CONNECT_LIMIT_MS : CONNECT_LIMIT_MS;
  const connectOptions = { dtx: grant.dtx, gatePass: grant.gatePass !== 0, pageGrant: grant.pageGrant, nativeAudioToken, nativeAudioAfterPage };
  await within(room.connect(grant.url, grant.token, micGate(), connectOptions), limit, 'connect timeout');
  if (seq !== voiceSeq()) {
    void room.disconnect('switch').catch(() => undefined);
    return STOPPED;
  }
  attempt.phases.push({ name: 'соединение с голосовым сервером', ms: Date.now() - connectStart });
  setVoice({ connecting: false, connected: true, reconnecting: false, joinMs: Date.now() - stepStart, joinPhases: attempt.phases, resumeScreenShare: rejoin?.sharing ?? null });
  room.setDeafened(voice().selfDeafened);
  applyMicToRoom();
  writeText(VOICE_USED_KEY, '1');
  showCallMediaSession(attempt.channelName, kind, {
    toggleMute,
    hangUp: () => void leave({ by: 'media' }),
  });
  if (options.безВида) mediaSide().звуки?.moved(attempt.channelName);
  else if (attempt.hand && kind === 'dm') mediaSide().звуки?.joinCall();
  const person = me()?.steamId64;
  if (kind === 'dm' && grant.connection && person) rememberDmAdopter(room, person, channelId, attempt.dmInvitation ?? null);
  keepCallRecord();
  if (sessionFields(true) === null) throw new GrantRefusal(AUDIO_LEG_MOVED, false, 'regional-session-missing');
  const silent = (rejoin !== undefined && kind === 'channel') || options.безВида === true;
  const cue = attempt.hand && kind === 'channel' ? newEntryCue(channelId) : null;
  announceCall(channelId, { ...(cue ? { entryCue: cue } : {}), ...(silent ? { entrySilent: true } : {}) });
  if (attempt.hand && attempt.intoAnother) countJoinStep();
  return { kind: 'joined' };
}

/** The native sound failed the join: the room goes with "native"; a failure that allows it joins again with the page engine. */
function nativeFailed(channelId: string, kind: NonNullable<ReturnType<typeof nativeFailureKind>>, error: Error, rejoinWithPage: () => void): JoinOutcome {
  if (kind === 'fallback') {
    const room = currentRoom();
    setCurrentRoom(null);
    if (room) void room.disconnect('native').catch(() => undefined);
    nextVoiceSeq();
    dropPrefetchedToken(channelId);
  }
  nativeJoinFailed(kind, error, rejoinWithPage);
  return { kind: 'failed', retryable: kind === 'fallback' };
}

function closeFailedRoom(): void {
  const room = currentRoom();
  setCurrentRoom(null);
  if (room) void room.disconnect('failed').catch(() => undefined);
  nextVoiceSeq();
}

/** A running ladder's rejoin only reports the failure; every other join also tells the user and resets. */
function failed(failure: JoinFailure, rejoin: Rejoin | undefined): JoinOutcome {
  closeFailedRoom();
  // Only a refusal the service may lift holds the ladder; a room that cannot be reached counts its attempts.
  const outcome: JoinOutcome = { kind: 'failed', retryable: failure.retryable };
  if (rejoin?.by !== 'ladder' || !ladderRunning()) failJoin(failure, rejoin);
  return outcome;
}

function failJoin(failure: JoinFailure, rejoin: Rejoin | undefined): void {
  const text = rejoin?.by === 'restore' ? RESTORE_FAILED : failure.text;
  if (rejoin?.by !== 'restore') removeCallRecord();
  const picker = failure.micFault ? { действие: { label: 'Выбрать микрофон', сделать: () => openSettings('devices') } } : {};
  serviceToast('voice-join-failed', TITLE, text.slice(0, 160), picker);
  hideCallMediaSession();
  setVoice({ ...callFields(), error: text.slice(0, 120), ...(failure.micRefused ? { micBlocked: true } : {}) });
}

/** Everything of a join; the outcome tells the ladder and the restore how it went. */
/** The DM call a join carries: the one it was given, or for a ladder's rejoin the one the call had. */
function dmExpectation(channelId: string, kind: CallKind, rejoin: Rejoin | undefined, options: JoinOptions): VoiceDmCallExpectation | undefined {
  const given = options.dmInvitation ?? (rejoin?.by === 'ladder' && kind === 'dm' ? dmPurposeFor(channelId) : null);
  if (given === undefined || given === null) return undefined;
  if (kind !== 'dm' || !me()) throw new Error('dm-expectation-outside-dm');
  return validateStrictly('voiceDmCallExpectationSchema', given) as VoiceDmCallExpectation;
}

export async function joinCall(channelId: string, channelName: string, kind: CallKind = 'channel', rejoin?: Rejoin, options: JoinOptions = {}): Promise<JoinOutcome> {
  const owner = captureSessionOwner();
  if (!owner()) return STOPPED;
  let dmInvitation: VoiceDmCallExpectation | undefined;
  try {
    dmInvitation = dmExpectation(channelId, kind, rejoin, options);
  } catch (error) {
    // Refused before anything began: the call the user is in, if any, goes on.
    console.warn('[voice] join failed', error);
    serviceToast('voice-join-failed', TITLE, DM_GONE);
    return { kind: 'failed', retryable: false };
  }
  await tryReleaseCaptureLatch();
  if (captureLatchArmed() || retirementInFlight()) {
    const unconfirmed = isDesktopShell() ? NATIVE_PHYSICAL_UNCONFIRMED_TEXT : CAPTURE_UNCONFIRMED;
    serviceToast('voice-join-failed', TITLE, captureLatchArmed() ? unconfirmed : RETIREMENT_IN_FLIGHT);
    return { kind: 'failed', retryable: !captureLatchArmed() };
  }
  if (!rejoin && !options.безВопроса && !options.сменаРешена && !(await switchConfirmed(channelId, channelName, kind))) return STOPPED;
  if (!rejoin && !options.безВопроса && !(await besideIgnoredConfirmed(channelId))) return STOPPED;
  if (!owner()) return STOPPED;
  options.входРешён?.();
  if (!rejoin) endLadder();
  const before = voice();
  if ((before.channelId === channelId && before.connected && !before.переходВ) || pendingJoinChannel() === channelId) return STOPPED;
  const hand = !rejoin && !options.безВида;
  const movesFrom = before.channelId !== null && before.channelId !== channelId;
  if (hand) {
    const wait = joinWaitSeconds(before.channelId === channelId ? 0 : movesFrom ? 2 : 1);
    if (wait > 0) {
      serviceToast('voice-join-rate', 'Слишком часто', `Вы слишком часто переходите между каналами. Можно снова через ${wait} с.`);
      return STOPPED;
    }
  }
  const generation = beginJoin(channelId);
  const guildId = kind === 'channel' ? (app().channelGuild[channelId] ?? null) : null;
  if (hand && kind === 'channel') setVoice({ переходВ: { channelId, guildId } });
  let seq = -1;
  try {
    const permissionStart = Date.now();
    const [permission] = await Promise.all([
      checkMicPermission(),
      before.channelId ? leave({ by: 'switch', изJoin: true, keepPresence: before.channelId === channelId, оставитьЗапись: rejoin !== undefined, безЗвука: options.безВида }) : undefined,
    ]);
    if (generation !== joinGeneration() || !owner()) return STOPPED;
    if (permission.answer === 'denied') {
      return failed({ text: permission.text, retryable: false, grantRefusal: false, signalling: false, micRefused: true, micFault: false }, rejoin);
    }
    const phases = [{ name: 'разрешение', ms: Date.now() - permissionStart }];
    seq = nextVoiceSeq();
    setVoice({
      ...callFields(),
      connecting: true,
      reconnecting: rejoin?.by === 'ladder',
      channelId,
      channelName,
      kind,
      guildId,
      joinedAt: Date.now(),
      selfMuted: rejoin?.muted ?? before.selfMuted,
      selfDeafened: rejoin?.deafened ?? before.selfDeafened,
      pttHeld: rejoin ? before.pttHeld : false,
      ...(hand ? { унесенИз: null } : {}),
    });
    const attempt: Attempt = { channelId, channelName, kind, guildId, rejoin, options, hand, intoAnother: before.channelId !== channelId, seq, owner, phases, dmInvitation };
    try {
      return await connectCall(attempt);
    } catch (error) {
      const failure = joinFailure(error);
      if (!hand || !failure.signalling || seq !== voiceSeq()) throw error;
      // An unreachable signalling link is tried once more before the user hears of it.
      closeFailedRoom();
      await sleep(SIGNAL_RETRY_MS);
      if (generation !== joinGeneration() || !owner()) return STOPPED;
      seq = nextVoiceSeq();
      return await connectCall({ ...attempt, seq, phases: phases.slice(0, 1) });
    }
  } catch (error) {
    if (seq !== -1 && seq !== voiceSeq()) return STOPPED;
    console.warn('[voice] join failed', error);
    const native = nativeFailureKind(error);
    if (native) return nativeFailed(channelId, native, error as Error, () => void join(channelId, channelName, kind, rejoin, { ...options, безВопроса: true }));
    return failed(joinFailure(error), rejoin);
  } finally {
    if (settleJoin(generation)) setVoice({ переходВ: null });
  }
}

export async function join(channelId: string, channelName: string, kind: CallKind = 'channel', rejoin?: Rejoin, options: JoinOptions = {}): Promise<void> {
  await joinCall(channelId, channelName, kind, rejoin, options);
}
