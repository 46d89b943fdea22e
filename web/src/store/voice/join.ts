// Entering, leaving and restoring a call. The media room itself is the engine's (see roomSeam).
import { captureSessionOwner } from '../../services/session/useSession';
import { loadWireValidation, wireValidationReady } from '../../shared/wireValidation';
import { sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { serviceToast } from '../view';
import { hasCallRecord, readCallRecord, removeCallRecord, writeCallRecord, type CallRecord } from './callRecord';
import { keepCallRecord, rememberMutedBeforeDeafen } from './callKeeping';
import { currentRoom, nextVoiceSeq, setCurrentRoom, voiceSeq } from './currentRoom';
import { GrantRefusal, requestGrant } from './grant';
import { forgetPrefetches, takePrefetchedGrant } from './prefetch';
import { countJoinStep, joinWaitSeconds } from './joinRate';
import { clearReleaseTimer, micGate } from './microphone';
import { loadVoiceRoom, RoomUnavailable, type RoomHandlers } from './roomSeam';
import { callFields, type CallKind } from './state';
import { writeText, type ScreenQuality } from './storedSettings';
import { setVoice, voice } from './voiceCell';
import { SFU_URL_KEY } from './warmSfu';

export interface JoinOptions {
  безВопроса?: boolean;
  безВида?: boolean;
  входРешён?: () => void;
}
export interface Rejoin {
  muted: boolean;
  deafened: boolean;
  sharing: ScreenQuality | null;
}
export type LeaveBy =
  | 'button' | 'notice' | 'shell' | 'media' | 'kick' | 'lost' | 'removed' | 'declined' | 'alone' | 'guild' | 'channel' | 'blocked'
  | 'full' | 'native' | 'switch' | 'device' | 'failed' | 'account';
export interface LeaveOptions {
  by?: LeaveBy;
  keepPresence?: boolean;
  изJoin?: boolean;
  оставитьЗапись?: boolean;
}

const CONNECT_LIMIT_MS = 30_000;
const LEAVE_WAIT_MS = 2500;
const DM_RESTORE_WINDOW_MS = 120_000;
const TITLE = 'Голосовой канал';
const RESTORE_FAILED = 'Не удалось восстановить звонок — вернём при появлении сети';
const UNREACHABLE = 'Не удалось связаться с голосовым сервером. Проверьте интернет и обновите страницу: если приложение обновилось, старая вкладка к нему уже не подключится';
const NOT_CONNECTED = 'Не удалось подключиться. Повторите вход в звонок.';
const ENDED: Record<'lost' | 'removed' | 'device', string> = {
  lost: 'Связь с голосом потеряна — зайдите заново',
  removed: 'Вы отключены от голосового канала',
  device: 'Звонок продолжается на другом устройстве',
};

let pendingChannel: string | null = null;
let joinGeneration = 0;
let grantAbort: AbortController | null = null;
// The call a restore is rejoining, stored again when the rejoin fails.
let restoring: CallRecord | null = null;

function within<T>(promise: Promise<T>, ms: number, label: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(label)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

const REMOVED_AFTER_MS = 1500;

function handlersFor(seq: number): RoomHandlers {
  const current = () => seq === voiceSeq();
  const ended = (by: 'lost' | 'removed' | 'device') => {
    if (!current()) return;
    void leave({ by, keepPresence: by === 'device' });
    serviceToast(`voice-ended-${by}`, TITLE, ENDED[by]);
  };
  return {
    onUpdate(update) {
      if (current()) setVoice(update);
    },
    onDropped: () => ended('lost'),
    onDuplicate: () => ended('device'),
    onRemoved: () => setTimeout(() => ended('removed'), REMOVED_AFTER_MS),
    onOutputRoute: () => undefined,
    onMicError(text, _offerDevicePicker, key) {
      if (current()) serviceToast(`micerror:${key || 'общее'}`, TITLE, text);
    },
    заблокирован: () => false,
    getMicBoost: () => voice().micBoost,
  };
}

function failureText(error: unknown): string {
  if (restoring) return RESTORE_FAILED;
  if (error instanceof GrantRefusal) return error.message;
  const message = error instanceof Error ? error.message.toLowerCase() : '';
  if (!(error instanceof RoomUnavailable) && /signal connection|failed to fetch|unreachable|connect timeout/.test(message)) return UNREACHABLE;
  return NOT_CONNECTED;
}

/** A restore that failed waits for the network and tries again (a DM call only for two minutes). */
function retryRestoreWhenOnline(record: CallRecord): void {
  writeCallRecord(record);
  const until = record.kind === 'dm' ? Date.now() + DM_RESTORE_WINDOW_MS : Infinity;
  const owner = captureSessionOwner();
  window.addEventListener(
    'online',
    () => {
      if (owner() && Date.now() <= until) void restore();
    },
    { once: true },
  );
}

function failJoin(error: unknown): void {
  const text = failureText(error);
  console.warn('[voice] join failed', error);
  const record = restoring;
  if (record) retryRestoreWhenOnline(record);
  else removeCallRecord();
  serviceToast('voice-join-failed', TITLE, text.slice(0, 160));
  setVoice({ ...callFields(), error: text.slice(0, 120) });
}

export async function join(channelId: string, channelName: string, kind: CallKind = 'channel', rejoin?: Rejoin, options: JoinOptions = {}): Promise<void> {
  const owner = captureSessionOwner();
  if (!owner()) return;
  options.входРешён?.();
  const before = voice();
  if ((before.channelId === channelId && (before.connected || before.connecting) && !before.переходВ) || pendingChannel === channelId) return;
  const hand = !rejoin && !options.безВида;
  const movesFrom = before.channelId !== null && before.channelId !== channelId;
  if (hand) {
    const wait = joinWaitSeconds(before.channelId === channelId ? 0 : movesFrom ? 2 : 1);
    if (wait > 0) {
      serviceToast('voice-join-rate', 'Слишком часто', `Вы слишком часто переходите между каналами. Можно снова через ${wait} с.`);
      return;
    }
  }
  pendingChannel = channelId;
  grantAbort?.abort();
  joinGeneration += 1;
  const generation = joinGeneration;
  const guildId = kind === 'channel' ? (app().channelGuild[channelId] ?? null) : null;
  if (hand && kind === 'channel') setVoice({ переходВ: { channelId, guildId } });
  let seq = -1;
  try {
    if (before.channelId) await leave({ by: 'switch', изJoin: true, keepPresence: before.channelId === channelId, оставитьЗапись: rejoin !== undefined });
    if (generation !== joinGeneration || !owner()) return;
    seq = nextVoiceSeq();
    setVoice({
      ...callFields(),
      connecting: true,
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
    const abort = new AbortController();
    grantAbort = abort;
    const [grant, factory] = await Promise.all([takePrefetchedGrant(channelId) ?? requestGrant(channelId, kind, abort.signal), loadVoiceRoom()]);
    if (seq !== voiceSeq() || !owner()) return;
    setVoice({ regionConnection: grant.connection, noStream: grant.noStream, noCam: grant.noCam, запретРепутации: grant.standing, ...(grant.guildId && kind === 'channel' ? { guildId: grant.guildId } : {}) });
    writeText(SFU_URL_KEY, grant.url);
    if (!factory) throw new RoomUnavailable();
    const room = factory(handlersFor(seq));
    setCurrentRoom(room);
    const started = performance.now();
    room.prepare(grant.url, grant.token);
    await within(room.connect(grant.url, grant.token, micGate(), { dtx: false, gatePass: true }), CONNECT_LIMIT_MS, 'connect timeout');
    if (seq !== voiceSeq()) {
      void room.disconnect('switch').catch(() => undefined);
      return;
    }
    setVoice({ connecting: false, connected: true, reconnecting: false, joinMs: Math.round(performance.now() - started), resumeScreenShare: rejoin?.sharing ?? null });
    room.setDeafened(voice().selfDeafened);
    const gate = micGate();
    void room.applyMic(gate.deliberateMute, gate.gateOpen);
    keepCallRecord();
    const now = voice();
    sendFrame({ t: 'voice:join', d: { channelId, muted: now.selfMuted, deafened: now.selfDeafened, ...((rejoin && kind === 'channel') || options.безВида ? { entrySilent: true } : {}) } });
    if (hand && before.channelId !== channelId) countJoinStep();
  } catch (error) {
    if (seq !== -1 && seq !== voiceSeq()) return;
    const room = currentRoom();
    setCurrentRoom(null);
    if (room) void room.disconnect('failed').catch(() => undefined);
    nextVoiceSeq();
    failJoin(error);
  } finally {
    if (generation === joinGeneration) {
      pendingChannel = null;
      grantAbort = null;
      setVoice({ переходВ: null });
    }
  }
}

export async function leave(options: LeaveOptions = {}): Promise<void> {
  const now = voice();
  const channelId = now.channelId;
  if (!options.изJoin && !options.keepPresence && pendingChannel === channelId) {
    pendingChannel = null;
    joinGeneration += 1;
    grantAbort?.abort();
  }
  clearReleaseTimer();
  const seq = nextVoiceSeq();
  const room = currentRoom();
  setCurrentRoom(null);
  // A call that really ends starts a new lifetime: grants warmed under the old one are not used.
  if (!options.изJoin && !options.keepPresence) forgetPrefetches();
  if (!options.keepPresence && !options.оставитьЗапись) removeCallRecord();
  if (!options.keepPresence && channelId && (now.connected || now.connecting)) {
    sendFrame({ t: 'voice:leave', d: { channelId } });
    countJoinStep();
  }
  if (room) await within(room.disconnect(options.by ?? 'button'), LEAVE_WAIT_MS, 'leave').catch(() => undefined);
  if (seq !== voiceSeq()) return;
  setVoice({ ...callFields(), ...(options.изJoin ? {} : { восстановление: null, унесенИз: null, переходВ: null }) });
}

/** Rejoins the call this tab was in before a reload. */
export async function restore(): Promise<void> {
  const user = me();
  if (!user) return;
  if (hasCallRecord() && !wireValidationReady()) {
    const owner = captureSessionOwner();
    await loadWireValidation().catch(() => undefined);
    if (!owner()) return;
  }
  const record = readCallRecord(user.steamId64, (id) => app().channelGuild[id] ?? null);
  if (record === null || voice().channelId) {
    setVoice({ восстановление: null });
    return;
  }
  if (record === 'invalid') {
    removeCallRecord();
    setVoice({ восстановление: null });
    return;
  }
  setVoice({ восстановление: { channelId: record.channelId, channelName: record.channelName, kind: record.kind, guildId: record.guildId } });
  rememberMutedBeforeDeafen(record.mutedBeforeDeafen ?? null);
  restoring = record;
  try {
    await join(record.channelId, record.channelName, record.kind, { muted: record.muted, deafened: record.deafened, sharing: record.sharing });
  } finally {
    restoring = null;
    setVoice({ восстановление: null });
  }
}
