// The builders of a call's parts: each part gets the few views of the connection it reads, as
// closures, so that the parts read the call's state as it is at the time.
import type { RoomHandlers } from '../../store/voice';
import { useSession } from '../../services/session/useSession';
import { AudioConstraintChanges } from './audioConstraints';
import { CallMeter } from './callMeter';
import { EchoGuard } from './echo/echoGuard';
import { FarTalkListener } from './echo/farTalkListener';
import { baseIdentity } from './legIdentity';
import { newMicContext } from './micContext';
import { publishedWithDtx } from './micDtx';
import { MicPin } from './micPin';
import { storedInputDevice } from './micProfile';
import { MicProcessing } from './micProcessing';
import { OwnGain, type OwnGainProcessor } from './ownGain';
import { micSharesPlaybackContext } from './processing/captureChecks';
import { OVERLOAD_TEXT } from './processing/deepFilterRefusals';
import { loadWorkletOnce } from './processing/worklets';
import { readProcessingWish } from './processingWish';
import { RegionalHold } from './regionalSession';
import { RemoteAudioHealing } from './remoteAudioHealing';
import { RemoteMics } from './remoteMics';
import { NativeLeg } from './native/nativeLeg';
import { livekitCameraBackgrounds } from './camera/cameraBackgrounds';
import { CameraSide, browserCameraPlatform } from './camera/cameraSide';
import { livekitCameraRoom, localOf } from './camera/livekitCamera';
import { dropCameraClaim, заявитьПолосу } from './screen/bandwidthClaim';
import { ScreenSide } from './screen/screenSide';
import type { ScreenHandlers } from './screen/shareTypes';
import { TransmitGate } from './transmitGate';
import type { VoiceConnection } from './voiceConnection';
import echoWatchUrl from '../../../df/echoWatchWorklet.ts?worker&url';
import farTalkUrl from '../../../df/farTalkWorklet.ts?worker&url';

const signedInId = (): string | null => useSession.getState().user?.steamId64 ?? null;

/** What the builders read of the connection. */
export type PartsHost = Pick<
  VoiceConnection,
  | 'activeInputInfo'
  | 'audioBlocked'
  | 'closed'
  | 'currentOutputDevice'
  | 'deafened'
  | 'disconnect'
  | 'dropFacts'
  | 'dtxAllowed'
  | 'emit'
  | 'established'
  | 'gate'
  | 'handlers'
  | 'healing'
  | 'joiningCapture'
  | 'lastGate'
  | 'meter'
  | 'mic'
  | 'micChain'
  | 'micCtx'
  | 'micGain'
  | 'mics'
  | 'native'
  | 'onEchoHeard'
  | 'ownGain'
  | 'pcs'
  | 'playback'
  | 'processing'
  | 'reconnecting'
  | 'regional'
  | 'regionalCall'
  | 'regionalNativeAudio'
  | 'room'
  | 'roomUrl'
  | 'screen'
  | 'screenVolumes'
  | 'setAudioConstraints'
  | 'setInputDevice'
  | 'volumes'
  | 'полныйРестарт'
>;

/** The call's standing in a regional room. */
export function buildRegionalHold(c: PartsHost): RegionalHold {
  return new RegionalHold({
    room: () => c.room,
    handlers: () => c.handlers,
    usable: () => c.established && !c.closed,
    provable: () => !c.mic.missingMicRestore && !c.joiningCapture && (c.mic.track !== null || c.mic.listenOnly),
    markReconnecting: () => {
      c.reconnecting = true;
      c.полныйРестарт = true;
      c.emit();
    },
    close: () => c.disconnect('region'),
    facts: (reason) => c.dropFacts(reason),
    pageEngine: () => !c.native.carries() && !c.regionalNativeAudio,
  });
}

/** Listens for echo on a call that runs without echo cancellation. */
export function buildEchoGuard(c: PartsHost): EchoGuard {
  return new EchoGuard({
    inPage: () => !c.closed && c.established && !c.native.carries() && !c.regionalNativeAudio,
    context: () => c.playback.context(),
    rawCapture: () => c.mic.rawMic(),
    remoteVoices: () => c.mics.identities().flatMap((identity) => c.mics.track(identity) ?? []),
    output: () => c.currentOutputDevice(),
    workletUrl: echoWatchUrl,
    loadWorklet: loadWorkletOnce,
    echoHeard: () => {
      if (c.onEchoHeard) c.onEchoHeard();
      else void c.setAudioConstraints({ echoCancellation: true }).catch(() => undefined);
    },
    now: () => performance.now(),
  });
}

/** Hears the far side's talk for the suppressor's yield, the echo step and the own gain. */
export function buildFarTalkListener(c: PartsHost): FarTalkListener {
  return new FarTalkListener({
    context: () => c.playback.context(),
    microphone: () => c.mic.track !== null && !c.mic.listenOnly,
    voices: () => c.mics.identities().flatMap((identity) => {
      const track = c.mics.track(identity);
      return track ? [{ track, volume: c.micGain(identity) }] : [];
    }),
    captureEchoOn: () => {
      const applied = (c.mic.rawMic()?.getSettings() as { echoCancellation?: boolean | string } | undefined)?.echoCancellation;
      return applied === undefined ? null : applied !== false;
    },
    yieldTarget: () => c.processing.коробкаRnnoise(),
    ownGain: () => c.processing.своейАРУ(),
    echoBox: () => c.processing.коробкаЭха(),
    workletUrl: farTalkUrl,
    loadWorklet: loadWorkletOnce,
    now: () => performance.now(),
  });
}

/** The page's own automatic gain, where the browser's is off. */
export function buildOwnGain(c: PartsHost): OwnGain {
  return new OwnGain({
    processor: () => c.processing.micProc as OwnGainProcessor | null,
    raw: () => c.mic.rawMic(),
    processingWanted: () => c.processing.wanted() !== null,
    reapplyProfile: async () => {
      await c.setAudioConstraints({ autoGainControl: true });
      // The capture restart queued a rebuild of the processor on the new capture: wait for it too.
      await c.micChain.run(async () => undefined);
    },
    rebuild: () => void c.processing.rebuild(true),
  });
}

/** The others' microphones, played on the call's output at each person's volume. */
export function buildRemoteMics(c: PartsHost): RemoteMics {
  return new RemoteMics({
    playback: c.playback,
    gainOf: (identity) => c.micGain(identity),
    output: () => c.currentOutputDevice(),
    onRoute: (result) => c.handlers.onOutputRoute(result),
    onChange: () => c.emit(),
    onSilent: (identity) => c.healing.cancelRemoteMuteTail(identity, true),
  });
}

/** Keeps the capture on the stored microphone when devices come and go. */
export function buildMicPin(c: PartsHost): MicPin {
  return new MicPin({
    stored: storedInputDevice,
    live: () => c.activeInputInfo(),
    devices: () => navigator.mediaDevices.enumerateDevices(),
    pin: (deviceId) => c.setInputDevice(deviceId),
  });
}

/** The microphone's own processing chain, rebuilt as the settings and the capture change. */
export function buildMicProcessing(c: PartsHost): MicProcessing {
  return new MicProcessing({
    chain: c.micChain,
    track: () => c.mic.track,
    closed: () => c.closed,
    userMuted: () => c.lastGate.deliberateMute,
    gateOpen: () => c.mic.gateIsOpen(),
    wish: readProcessingWish,
    micContext: () => (micSharesPlaybackContext() ? c.playback.context() : (c.micCtx ??= newMicContext())),
    tell: (text) => c.handlers.onMicProcDegraded(text),
    overloaded: () => c.handlers.onDenoiseBypassed(OVERLOAD_TEXT, 'снят'),
    listenOnly: (code) => c.mic.processingListenOnly(code),
    quietMs: () => {
      const since = c.gate.quietSinceMs();
      return since === null ? 0 : performance.now() - since;
    },
    ownGainLost: (reason) => c.ownGain.своюАРУПотеряли(reason),
    changed: () => {
      c.mic.captureRestarted(c.mic.track);
      c.mic.reassertGate();
      c.emit();
      if (c.established) void c.ownGain.своюАРУНаМесте();
    },
  });
}

/** Changes of the live capture's browser processing during the call. */
export function buildConstraintChanges(c: PartsHost): AudioConstraintChanges {
  return new AudioConstraintChanges({
    chain: c.micChain,
    track: () => c.mic.track,
    userMuted: () => c.lastGate.deliberateMute,
    publishedWithDtx,
    restart: async (track, constraints) => {
      await c.processing.отпуститьСыройЭха();
      await track.restartTrack(constraints);
      c.mic.captureRestarted(track);
    },
    browserGain: () => c.ownGain.captureAgcWanted(),
    dropDtx: (track) => c.mic.disableMicDtx(track),
    recover: () => c.mic.republishMic(),
    report: (text, key) => c.handlers.onMicError(text, false, key),
  });
}

/** What the microphone sender transmits, by mute and gate. */
export function buildTransmitGate(c: PartsHost): TransmitGate {
  return new TransmitGate(
    () => c.mic.track?.sender ?? null,
    () => ({ muted: c.lastGate.deliberateMute && (c.mic.micPublication()?.isMuted ?? true), sounding: c.mic.gateIsOpen() }),
  );
}

/** Heals the others' audio that stalls or goes silent. */
export function buildHealing(c: PartsHost): RemoteAudioHealing {
  return new RemoteAudioHealing({
    room: c.room,
    mics: c.mics,
    gainOf: (identity) => c.micGain(identity),
    steady: () => c.established && !c.closed && !c.reconnecting,
    measureNow: () => void c.meter.measure(),
  });
}

/** The call's figures, read on every poll. */
export function buildCallMeter(c: PartsHost): CallMeter {
  return new CallMeter({
    room: c.room,
    pcs: c.pcs,
    healing: c.healing,
    native: c.native,
    closed: () => c.closed,
    steady: () => c.established && !c.reconnecting,
    audible: () => !c.reconnecting && !c.audioBlocked && !c.deafened,
    micSender: () => c.mic.track?.sender ?? null,
    rawMic: () => c.mic.rawMic(),
    muted: () => c.lastGate.deliberateMute,
    dtxAllowed: () => c.dtxAllowed,
  });
}

/** The native sound as the audio leg, when the shell carries it. */
export function buildNativeLeg(c: PartsHost): NativeLeg {
  return new NativeLeg({
    room: c.room,
    handlers: c.handlers,
    closed: () => c.closed,
    established: () => c.established,
    regional: () => c.regionalCall,
    gate: () => c.lastGate,
    deafened: () => c.deafened,
    dtxAllowed: () => c.dtxAllowed,
    volumeOf: (base) => c.micGain(base),
    setVolumes: () => c.volumes,
    screenVolumeOf: (identity) => c.screenVolumes.get(identity) ?? null,
    baseOf: baseIdentity,
    localBase: () => baseIdentity(c.room.localParticipant.identity),
    pageLegConnected: () => c.established && !c.closed && c.room.state === 'connected',
    pageIdentity: () => {
      const identity = c.regional.identity();
      return identity ? { ...identity, actor: c.room.localParticipant.identity } : null;
    },
    pageNow: () => (c.room.state === 'connected' && c.room.name ? { room: c.room.name, actor: c.room.localParticipant.identity } : null),
    dropFacts: (terminal) => c.dropFacts(terminal),
    setListenOnly: (reason) => c.mic.setListenOnly(reason),
    recaptureMic: () => c.mic.recaptureMic(),
    emit: () => c.emit(),
    disconnect: (reason) => c.disconnect(reason),
  });
}

/** The own share and the viewing of others' shares. */
export function buildScreenSide(c: PartsHost): ScreenSide {
  return new ScreenSide({
    room: c.room,
    handlers: c.handlers as RoomHandlers & Partial<ScreenHandlers>,
    blocked: (identity) => c.handlers.заблокирован(identity),
    closed: () => c.closed,
    reconnecting: () => c.reconnecting,
    emit: () => c.emit(),
    roomUrl: () => c.roomUrl,
  });
}

/** The user's own camera over the room. */
export function buildCameraSide(c: PartsHost): CameraSide {
  return new CameraSide(
    livekitCameraRoom(c.room, {
      closed: () => c.closed,
      emit: () => c.emit(),
      claim: (kbit) => (kbit === null ? dropCameraClaim(c.screen.claim) : void заявитьПолосу(c.screen.claim, 'камера', kbit, performance.now())),
    }),
    browserCameraPlatform(livekitCameraBackgrounds(localOf, signedInId, () => signedInId() ?? '')),
  );
}
