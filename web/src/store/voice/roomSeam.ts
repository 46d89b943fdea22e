// Where the store meets the engine that carries a call's media. The engine module registers its
// room factory when it loads; the app hands the seam the loader of that module, so the store asks
// for it at join time without importing it. A join without an engine fails like an unreachable room.
import type { PageGrant } from './roomToken';
import type { VoiceFields } from './state';

export interface RoomGate {
  deliberateMute: boolean;
  gateOpen: boolean;
}

/** Fetches the audio leg's token for the session the page leg joined (a regional grant's native sound). */
export type AudioLegTokenSource = (identity: SessionIdentity, signal: AbortSignal) => Promise<string>;

/**
 * What the grant says about the microphone (Opus DTX allowed, whether the processors may pass the
 * gate), the page leg of a regional room, and when the native engine carries the sound the audio
 * leg's token or where to fetch it once the page leg joined.
 */
export interface ConnectOptions {
  dtx: boolean;
  gatePass: boolean;
  pageGrant: PageGrant | null;
  nativeAudioToken: string | null;
  nativeAudioAfterPage: AudioLegTokenSource | null;
}

/** Who the page leg is in its room: the room's name and the local participant's sid. */
export interface SessionIdentity {
  room: string;
  participantSid: string;
}

export type MediaSource = 'camera' | 'screen';

/** A source's publication as the service hears of it: its revision and the sids of its live tracks. */
export interface SourcePublication {
  revision: number;
  trackSids: string[];
}

/** Why the user only listens: no usable microphone, the grant refuses it, the room took the right, or the native sound was lost. */
export type ListenOnlyReason = 'микрофон' | 'канал' | 'сервер' | 'натив';

/** The browser's own processing asked of the live capture; what is left out stays as it is. */
export interface AudioConstraintsWish {
  echoCancellation?: boolean;
  noiseSuppression?: boolean;
  autoGainControl?: boolean;
}

/** Where a chosen output device ended up. */
export type OutputRoute = 'доехал' | 'не доехал' | 'движок не умеет';

export type QualityLevel = 'excellent' | 'good' | 'poor' | 'lost' | 'unknown';

/** Everything the store learns of the call on each update, under the store's own field names. */
export type RoomUpdate = Pick<
  VoiceFields,
  | 'participants' | 'confirmedReceiveImpairment' | 'причинаКачества' | 'rtt' | 'transport' | 'pathDetail' | 'localAddrs' | 'bufferMs'
  | 'bufferNeedMs' | 'bufferFloorMs' | 'bufferSwollen' | 'audioBlocked' | 'concealPct' | 'listenOnly' | 'reconnecting' | 'micPath'
  | 'gateLive' | 'micFloorDb' | 'шумодавСейчас' | 'dfОтказМикрофона'
> &
  Partial<Pick<VoiceFields, 'видеоПриём'>> & { quality: QualityLevel; качествоLiveKit: QualityLevel; listenOnlyПричина: ListenOnlyReason | null };

/** The facts of a lost media connection, kept for the next grant's `rejoin`. */
export interface DropFacts {
  причина: number | null;
  рестарт: boolean;
  послеВходаМс: number;
  вСети: boolean;
}

export interface RoomHandlers {
  onUpdate(update: RoomUpdate): void;
  /** The connection was lost in a way that allows a rejoin (the drop ladder). */
  onDropped(facts: DropFacts): void;
  /** The same identity joined elsewhere: the call continues on another device. */
  onDuplicate(): void;
  /** The room removed the participant. */
  onRemoved(): void;
  /** A chosen output the engine could not reach; told once per device. */
  onOutputRoute(result: OutputRoute): void;
  /** A microphone failure for the user; `key` keeps one notice per cause. */
  onMicError(text: string, offerDevicePicker: boolean, key: string): void;
  /** The person is one the user blocked: the engine plays nothing of them. */
  заблокирован(userId: string): boolean;
  /** The stored microphone boost when the store has one (1 to 2). */
  getMicBoost(): number | null;
  /** A camera or screen publication now exists; a regional call announces it. */
  onSourcePublished(source: MediaSource): void;
  /** The engine is stopping its capture; the promise answers whether the stop was proven. */
  onCaptureRetiring(stop: Promise<boolean>): void;
  /** A recovery the engine cannot carry out; `latch` arms the capture latch for good. */
  onRecoveryRefused(text: string, latch: boolean): void;
  /** The service closed the call's region: the call ends. */
  onRegionClosed(): void;
  /** The native engine lost the sound; with `fallBack` the page engine takes the call over. */
  onNativeLost(reason: string, fallBack: boolean, oldPeer: boolean): void;
  /** The native engine moved to another device by itself. */
  onDeviceMoved(flow: 'playout' | 'recording', name: string, why: 'default' | 'lost' | 'returned' | 'revive'): void;
  /** DeepFilterNet gave way to RNNoise. */
  onDeepFilterFallback(text: string): void;
  /** Part of the microphone processing stopped for the rest of the call. */
  onMicProcDegraded(text: string): void;
  /** The noise suppressor struggles; kind "снят" offers another one. */
  onDenoiseBypassed(text: string, kind: string): void;
}

/** The native engine's side of a join, registered by the engine module in the desktop shell. */
export interface NativeVoiceSeam {
  /** The room hosts the native engine can reach when it carries the next call, else null. */
  choose(): Promise<{ sfuHosts: readonly string[] | null } | null>;
  /** The grant's word on native sound ("off" switches it off for everyone). */
  declined(value: 'off' | 'legacy-peer' | null): void;
  /** Whether no native capture is left running: what releases the capture latch. */
  physicallyClean(): Promise<boolean>;
}

/** Which of our microphone's levels: what is sent, what the capture hears, what the gate judges. */
export type MicLevelKind = 'output' | 'input' | 'gateInput';

export interface VoiceRoom {
  /** Lets the engine open the connection early while the rest of the join runs. */
  prepare(url: string, token: string): void;
  connect(url: string, token: string, gate: RoomGate, options: ConnectOptions): Promise<void>;
  /** The one close of this room; later calls return the same promise. */
  disconnect(reason: string): Promise<void>;
  applyMic(deliberateMute: boolean, gateOpen: boolean): Promise<void>;
  setDeafened(deafened: boolean): void;
  setParticipantVolume(identity: string, volume: number): void;
  /** The volume of a participant's screen sound. */
  setScreenVolume(identity: string, volume: number): void;
  /** Push-to-talk following by the shell: the release delay in "ptt" mode, else null. */
  setPttFollow(releaseMs: number | null): void;
  setOutputVolume(volume: number): void;
  setInputDevice(deviceId: string): Promise<void>;
  setOutputDevice(deviceId: string): Promise<OutputRoute>;
  /** Changes the live capture's browser processing during the call. */
  setAudioConstraints(partial: AudioConstraintsWish): Promise<void>;
  /** The stored settings of the microphone's own processing changed: the live chain follows them. */
  refreshMicProcessing(): Promise<void>;
  /** Forgets that DeepFilterNet refused the live microphone, which then tries it again. */
  повторитьDeepFilterНаМикрофоне(): Promise<void>;
  /** Our microphone's meter (0..1) while the meters run, else 0: the sent level, the capture's and the gate's input. */
  localLevel(): number;
  /** The page's meter of our microphone: what the chain sends, hears or gates on (0 while no meter runs). */
  pageMicLevel(kind: MicLevelKind): number;
  /** The live capture's microphone name, null without one. */
  liveInputLabel(): string | null;
  /** Re-applies volumes and deliveries after the user blocked or unblocked someone. */
  обновитьБлокировки(): void;
  /** Rebuilds the receive buffers of everyone talking; answers how many microphones were reset. */
  resetJitterBuffers(): number;
  /** Starts playback after a user gesture; answers whether audio now plays. */
  startAudio(): Promise<boolean>;
  /** After the native sound was lost: audio back to the page and, when speaking is allowed, the page's own microphone; answers whether it came back. */
  вернутьМикрофонПослеОтката(canSpeak: boolean): Promise<boolean>;
  /** The user's retry of a microphone that left them listening only; answers whether it came back. */
  повторитьМикрофон(): Promise<boolean>;
  /** The call's standing in a regional room. */
  readonly regional: RegionalRoom;
}

/** What a call's connection vouches for in a regional room. */
export interface RegionalRoom {
  /** The page leg's identity once the room and the local sid are known. */
  identity(): SessionIdentity | null;
  /** The page proof of a regional room, only while connected as that actor in the granted room. */
  pageProof(actor: string): string | null;
  /** The source's publication record; with `live`, null unless the source has a live track. */
  publication(source: MediaSource, live: boolean): SourcePublication | null;
  /** Moves the call off its regional connection; false when the engine refuses. */
  requestRoute(actor: string, identity: SessionIdentity, withNext: boolean): boolean;
}

export type VoiceRoomFactory = (handlers: RoomHandlers) => VoiceRoom;

let factory: VoiceRoomFactory | null = null;
let nativeSeam: NativeVoiceSeam | null = null;

/** Registers the native engine's side; the returned call unregisters it unless it was replaced meanwhile. */
export function provideNativeVoice(next: NativeVoiceSeam): () => void {
  nativeSeam = next;
  return () => {
    if (nativeSeam === next) nativeSeam = null;
  };
}

/** The native side, once the engine module has loaded (null in a browser or without one). */
export async function loadNativeVoice(): Promise<NativeVoiceSeam | null> {
  await loadVoiceRoom().catch(() => null);
  return nativeSeam;
}
let loader: (() => Promise<unknown>) | null = null;
let loading: Promise<unknown> | null = null;

/** Registers the engine; the returned call unregisters it unless it was replaced meanwhile. */
export function provideVoiceRoom(next: VoiceRoomFactory): () => void {
  factory = next;
  return () => {
    if (factory === next) factory = null;
  };
}

/** Hands the seam the loader of the engine module, which registers itself when it loads. */
export function provideVoiceRoomLoader(load: () => Promise<unknown>): void {
  loader = load;
  loading = null;
}

/** The engine, loading its module first when needed; null when none can be had. */
export async function loadVoiceRoom(): Promise<VoiceRoomFactory | null> {
  if (factory || !loader) return factory;
  loading ??= loader().catch((error: unknown) => {
    // A failed chunk load may succeed on the next join.
    loading = null;
    throw error;
  });
  await loading;
  return factory;
}

export class RoomUnavailable extends Error {
  constructor() {
    super('voice-room-unavailable');
    this.name = 'RoomUnavailable';
  }
}
