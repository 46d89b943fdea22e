// The fields of the voice store: the call, its status and read-outs, and the user's own settings.
import type { CamBackground } from './camBackground';
import type { VoiceCallSession } from '../../shared/wire/voice';
import type { Denoiser, EchoMode, KeyBinding, ScreenQuality, StoredSettings } from './storedSettings';

export type CallKind = 'channel' | 'dm';
export interface CallPlace {
  channelId: string;
  channelName: string;
  kind: CallKind;
  guildId: string | null;
}

export interface Participant {
  identity: string;
  speaking: boolean;
  muted: boolean;
  sharingScreen: boolean;
  camOn: boolean;
  volume: number;
  volumeBlocked: string | null;
  isLocal: boolean;
  name?: string;
  /** The camera's picture once the engine receives it. */
  cam?: MediaStream | null;
  /** The remote camera's picture stopped updating. */
  камераСтоит?: boolean;
  /** The received or own screen share's picture once the engine has it. */
  screen?: MediaStream | null;
  /** The share's sound: "live" while it flows, "none" when the share has none. */
  screenAudio?: string;
  /** "paused" when the sharer paused the share, true when its picture stalled. */
  показСтоит?: boolean | 'paused';
  /** Why the share cannot be received, when it cannot. */
  показНеПолучен?: string | null;
  /** The limit a remote sharer announced ("cpu", "bandwidth", "other", with "/sw" for software encoding). */
  sharePinch?: string | null;
  connectionQuality?: string;
}

export interface AfkRule {
  channelId: string;
  timeoutSecs?: number;
}

export interface VoiceFields {
  channelId: string | null;
  channelName: string | null;
  kind: CallKind | null;
  guildId: string | null;
  regionConnection: VoiceCallSession['connection'] | null;
  connecting: boolean;
  connected: boolean;
  reconnecting: boolean;
  inputDeviceSwitching: boolean;
  error: string | null;
  joinedAt: number;
  joinMs: number | null;
  joinPhases: { name: string; ms: number }[];
  лестница: boolean;
  звонокЛестницы: CallPlace | null;
  восстановление: CallPlace | null;
  переходВ: { channelId: string; guildId: string | null } | null;
  унесенИз: { channelId: string; channelName: string | null } | null;
  afk: AfkRule | null;
  participants: Participant[];
  quality: string;
  качествоLiveKit: string;
  причинаКачества: string;
  confirmedReceiveImpairment: boolean;
  rtt: number | null;
  rttTrace: number[];
  transport: string | null;
  pathDetail: string | null;
  /** Local addresses joined with " · ". */
  localAddrs: string | null;
  bufferMs: number | null;
  bufferNeedMs: number | null;
  bufferFloorMs: number | null;
  bufferSwollen: boolean;
  audioBlocked: boolean;
  bufferResetBusy: boolean;
  concealPct: number | null;
  screenSend: unknown;
  видеоПриём: unknown;
  micPath: string;
  gateLive: boolean | null;
  micFloorDb: number | null;
  шумодавСейчас: string | null;
  dfОтказМикрофона: string | null;
  listenOnly: boolean;
  listenOnlyПричина: 'микрофон' | 'сервер' | 'канал' | 'натив' | null;
  micBlocked: boolean;
  noStream: boolean;
  noCam: boolean;
  запретРепутации: { текст: string; чего: string } | null;
  нагрузкаУзла: boolean;
  selfMuted: boolean;
  selfDeafened: boolean;
  inputMode: 'voice' | 'ptt';
  pttKey: string;
  pttHeld: boolean;
  pttReleaseDelayMs: number;
  muteKey: KeyBinding | null;
  deafenKey: KeyBinding | null;
  camOn: boolean;
  camDeviceId: string;
  camFacing: 'user' | 'environment';
  camBackground: CamBackground;
  camConfirm: boolean;
  camBusy: boolean;
  camCount: number | null;
  hiddenCams: string[];
  receivedCameras: string[];
  cameraLayers: Record<string, 0 | 1 | 2>;
  cameraRetries: Record<string, number>;
  hideSelfView: boolean;
  hideNonVideo: boolean;
  speakerView: boolean;
  screenPicker: boolean;
  screenPickerOwner: string | null;
  screenPickerQuality: ScreenQuality;
  screenSharing: boolean;
  screenSource: unknown;
  смотрюПоказ: string | null;
  зрители: string[];
  screenViewers: Record<string, string[]>;
  screenQuality: ScreenQuality;
  screenQualityPicked: boolean;
  resumeScreenShare: ScreenQuality | null;
  screenAudioWhy: string | null;
  screenAudioFailure: unknown;
  screenVideoFailure: unknown;
  screenAudioRetrying: boolean;
  screenVolumes: Record<string, number>;
  screenQualities: Record<string, string>;
  rnnoise: boolean;
  denoiser: Denoiser;
  denoiseBusy: boolean;
  gateOn: boolean;
  gateThreshold: number;
  gateAuto: boolean;
  agc: boolean;
  ecPin: EchoMode;
  профильСвой: boolean;
  shortMicPath: boolean;
  micBoost: number;
  outputVolume: number;
  outputDevice: string;
  echoVerdict: unknown;
  echoOutputMoved: boolean;
  echoMeasuring: boolean;
}

/** What every join and leave starts afresh: the call and all its read-outs. */
export function callFields(): Pick<
  VoiceFields,
  | 'channelId' | 'channelName' | 'kind' | 'guildId' | 'regionConnection' | 'connecting' | 'connected' | 'reconnecting' | 'inputDeviceSwitching'
  | 'error' | 'joinedAt' | 'joinMs' | 'joinPhases' | 'participants' | 'quality' | 'качествоLiveKit' | 'причинаКачества'
  | 'confirmedReceiveImpairment' | 'rtt' | 'rttTrace' | 'transport' | 'pathDetail' | 'localAddrs' | 'bufferMs' | 'bufferNeedMs'
  | 'bufferFloorMs' | 'bufferSwollen' | 'audioBlocked' | 'bufferResetBusy' | 'concealPct' | 'screenSend' | 'видеоПриём' | 'micPath'
  | 'gateLive' | 'micFloorDb' | 'шумодавСейчас' | 'dfОтказМикрофона' | 'listenOnly' | 'listenOnlyПричина' | 'noStream' | 'noCam'
  | 'запретРепутации' | 'нагрузкаУзла' | 'camOn' | 'camConfirm' | 'camBusy' | 'screenPicker' | 'screenPickerOwner' | 'screenSharing'
  | 'screenSource' | 'смотрюПоказ' | 'зрители' | 'screenViewers' | 'resumeScreenShare' | 'screenAudioWhy' | 'screenAudioFailure'
  | 'screenVideoFailure' | 'screenAudioRetrying' | 'pttHeld' | 'receivedCameras' | 'cameraLayers' | 'cameraRetries' | 'echoOutputMoved'
> {
  return {
    channelId: null,
    channelName: null,
    kind: null,
    guildId: null,
    regionConnection: null,
    connecting: false,
    connected: false,
    reconnecting: false,
    inputDeviceSwitching: false,
    error: null,
    joinedAt: 0,
    joinMs: null,
    joinPhases: [],
    participants: [],
    quality: 'unknown',
    качествоLiveKit: 'unknown',
    причинаКачества: 'нет данных',
    confirmedReceiveImpairment: false,
    rtt: null,
    rttTrace: [],
    transport: null,
    pathDetail: null,
    localAddrs: null,
    bufferMs: null,
    bufferNeedMs: null,
    bufferFloorMs: null,
    bufferSwollen: false,
    audioBlocked: false,
    bufferResetBusy: false,
    concealPct: null,
    screenSend: null,
    видеоПриём: null,
    micPath: 'none',
    gateLive: null,
    micFloorDb: null,
    шумодавСейчас: null,
    dfОтказМикрофона: null,
    listenOnly: false,
    listenOnlyПричина: null,
    noStream: false,
    noCam: false,
    запретРепутации: null,
    нагрузкаУзла: false,
    camOn: false,
    camConfirm: false,
    camBusy: false,
    screenPicker: false,
    screenPickerOwner: null,
    screenSharing: false,
    screenSource: null,
    смотрюПоказ: null,
    зрители: [],
    screenViewers: {},
    resumeScreenShare: null,
    screenAudioWhy: null,
    screenAudioFailure: null,
    screenVideoFailure: null,
    screenAudioRetrying: false,
    pttHeld: false,
    receivedCameras: [],
    cameraLayers: {},
    cameraRetries: {},
    echoOutputMoved: false,
  };
}

export function initialVoiceFields(settings: StoredSettings, restoring: CallPlace | null): VoiceFields {
  return {
    ...callFields(),
    ...settings,
    лестница: false,
    звонокЛестницы: null,
    восстановление: restoring,
    переходВ: null,
    унесенИз: null,
    afk: null,
    micBlocked: false,
    selfMuted: false,
    selfDeafened: false,
    camCount: null,
    hiddenCams: [],
    screenPickerQuality: '1080p30',
    screenVolumes: {},
    screenQualities: {},
    denoiseBusy: false,
    echoVerdict: null,
    echoMeasuring: false,
  };
}
