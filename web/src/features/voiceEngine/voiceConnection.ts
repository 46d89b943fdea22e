// The page's own voice engine for one call: one media room, our microphone in it, and everyone
// else's sound played on the chosen output. The store builds one per join and closes it with
// `disconnect`; a closed connection is never used again.
import { DisconnectReason, LocalAudioTrack, Room } from 'livekit-client';
import type { AudioConstraintsWish, AudioLegTokenSource, ConnectOptions, DropFacts, MicLevelKind, OutputRoute, RoomGate, RoomHandlers, RoomUpdate, VoiceRoom } from '../../store/voice';
import { shellCommands } from '../../services/bridge/nativeBridge';
import { AudioConstraintChanges } from './audioConstraints';
import { CallMeter, sdkQuality } from './callMeter';
import { LevelMeters } from './levelMeters';
import { MicChain } from './micChain';
import { EchoGuard } from './echo/echoGuard';
import { beginCallOutput, endCallOutput } from './echo/echoPaths';
import { MicPin } from './micPin';
import { micConstraints, storedOutputDevice, отказМикрофона, отказПоПравам } from './micProfile';
import { MicProcessing } from './micProcessing';
import type { OwnGain } from './ownGain';
import { baseIdentity } from './legIdentity';
import { pagePeerConnection, wrapPeerConnection } from './peerConnectionWrap';
import { playbackContext, type PlaybackContext } from './playbackContext';
import { QualityConfirmation } from './qualityConfirm';
import { RegionalHold } from './regionalSession';
import { RemoteAudioHealing } from './remoteAudioHealing';
import { MAX_MIC_VOLUME, outputRouteOf, RemoteMics } from './remoteMics';
import { NativeLeg } from './native/nativeLeg';
import { STOP_UNCONFIRMED } from './native/nativeTexts';
import { ParticipantList } from './participantList';
import type { CameraSide } from './camera/cameraSide';
import { ScreenSide } from './screen/screenSide';
import { AudioLegGrant } from './native/audioLegGrant';
import { roomOptions } from './roomOptions';
import { расклинитьПриём } from './sdkHooks';
import { within } from './stageLimit';
import { FarTalkListener } from './echo/farTalkListener';
import { followPersonVolumes, settings } from './engineSettings';
import { TransmitGate } from './transmitGate';
import { MicSender } from './micSender';
import { buildCallMeter, buildCameraSide, buildConstraintChanges, buildEchoGuard, buildFarTalkListener, buildHealing, buildMicPin, buildMicProcessing, buildNativeLeg, buildOwnGain, buildRegionalHold, buildRemoteMics, buildScreenSide, buildTransmitGate } from './connectionParts';
import { wireRoomEvents, type RoomEventFace } from './roomEvents';
import { callDiag, diagEndOf, installDiagPageHooks } from './diagnostics/pageHooks';
import type { DiagMeta } from './diagnostics/callDiag';
import { РЕЖИМЫ_ЭХА } from '../../shared/wire/voiceReport';

const ECHO_MODES = new Set<string>(РЕЖИМЫ_ЭХА);

export { within };

const ОПРОС_МС = 2000;
const HIDDEN_POLL_EVERY = 3;
const LISTEN_ONLY_PREFIX = 'Вы вошли только слушать. ';

/** The room removed the participant while the connection was being made. */
export class СнятСКомнатыПриВходе extends Error {
  constructor() {
    super('снят с голосового канала при подключении');
    this.name = 'СнятСКомнатыПриВходе';
  }
}

const REJOIN_REFUSED = new Set<DisconnectReason | undefined>([DisconnectReason.CLIENT_INITIATED, DisconnectReason.PARTICIPANT_REMOVED, DisconnectReason.DUPLICATE_IDENTITY]);

const clampVolume = (value: number, fallback: number) => (Number.isFinite(value) ? Math.min(MAX_MIC_VOLUME, Math.max(0, value)) : fallback);

// The call's state is open to its parts, each reading it through its own face (`PartsHost`,
// `RoomEventFace`, `MicSenderHost`, `ParticipantListHost`); the store sees only `VoiceRoom`.
export class VoiceConnection implements VoiceRoom, RoomEventFace {
  readonly room: Room;
  readonly pcs = new Set<RTCPeerConnection>();
  private readonly myPC: typeof RTCPeerConnection | undefined;
  readonly playback: PlaybackContext;
  readonly mics: RemoteMics;
  readonly healing: RemoteAudioHealing;
  readonly gate: TransmitGate;
  readonly meters: LevelMeters;
  private readonly micPin: MicPin;
  private readonly qualityConfirm = new QualityConfirmation(() => this.emit());
  private readonly constraintChanges: AudioConstraintChanges;
  readonly meter: CallMeter;
  readonly volumes = settings.personVolumes;
  /** The native engine as the call's audio leg, when the shell carries the sound. */
  readonly native: NativeLeg;
  /** The screen share and the viewing of others' shares: the store's screen face of this call. */
  readonly screen: ScreenSide;
  /** The user's own camera: the store's camera face of this call. */
  readonly camera: CameraSide;
  private readonly participantList = new ParticipantList(this);
  roomUrl: string | null = null;

  closed = false;
  established = false;
  private вошёлВ = 0;
  private preEstablishDrop: { reason: DisconnectReason | undefined } | null = null;
  reconnecting = false;
  полныйРестарт = false;
  private disconnectFlight: Promise<void> | null = null;
  /** The call's standing in a regional room: the store's regional face of this call. */
  readonly regional: RegionalHold;

  lastGate: RoomGate = { deliberateMute: false, gateOpen: false };
  dtxAllowed = false;
  regionalCall = false;
  /** A regional grant whose audio leg's token comes after the page leg joined. */
  regionalNativeAudio = false;
  readonly audioLegGrant = new AudioLegGrant({ identity: () => this.regional.identity(), closed: () => this.closed });
  readonly screenVolumes = new Map<string, number>();
  readonly mic: MicSender = new MicSender(this);
  /** Reaction to echo heard by the guard in place of asking for echo cancellation; for tests. */
  onEchoHeard: (() => void) | null = null;
  private readonly эхоСторож: EchoGuard;
  private readonly дальнийСлух: FarTalkListener;
  micCtx: AudioContext | null = null;
  readonly processing: MicProcessing;
  readonly ownGain: OwnGain;
  joiningCapture: Promise<LocalAudioTrack | null> | null = null;

  private outputRequested: string | null = null;
  private outputRequest = 0;
  private outputChain: Promise<unknown> = Promise.resolve();
  readonly micChain = new MicChain();
  private inputDeviceSequence = 0;
  private outputVolume = 1;
  deafened = false;
  audioBlocked = false;

  private pollTimer: ReturnType<typeof setInterval> | null = null;
  private pollTicks = 0;
  private readonly onDeviceChange = () => {
    this.micPin.resetAttempts();
    this.mics.applyAll();
  };
  private readonly onVolumesElsewhere = () => {
    this.volumes.clear();
    for (const [identity, volume] of settings.personVolumes) this.volumes.set(identity, volume);
    this.refreshDelivery();
  };
  private stopFollowingVolumes = (): void => undefined;
  private readonly onVisibility = () => {
    if (!document.hidden) this.playback.resume();
    this.meters.setHidden(document.hidden);
    this.native.visibilityChanged();
  };

  constructor(readonly handlers: RoomHandlers) {
    this.myPC = this.wrapPagePeerConnection();
    this.regional = buildRegionalHold(this);
    this.эхоСторож = buildEchoGuard(this);
    this.дальнийСлух = buildFarTalkListener(this);
    this.ownGain = buildOwnGain(this);
    this.playback = playbackContext(() => this.mics.applyAll(), () => this.currentOutputDevice());
    this.mics = buildRemoteMics(this);
    this.meters = new LevelMeters({ context: () => this.playback.context(), onSpeakingChange: () => this.emit() });
    this.micPin = buildMicPin(this);
    this.processing = buildMicProcessing(this);
    this.constraintChanges = buildConstraintChanges(this);
    this.gate = buildTransmitGate(this);
    this.room = new Room(roomOptions(micConstraints(undefined, this.ownGain.captureAgcWanted())));
    this.healing = buildHealing(this);
    this.native = buildNativeLeg(this);
    this.meter = buildCallMeter(this);
    this.screen = buildScreenSide(this);
    this.camera = buildCameraSide(this);
    wireRoomEvents(this.room, this);
  }

  /** A connection still closing when the next one starts must not hand its wrapper on. */
  private wrapPagePeerConnection(): typeof RTCPeerConnection | undefined {
    if (!pagePeerConnection) return undefined;
    const wrapped = wrapPeerConnection(pagePeerConnection, this.pcs);
    globalThis.RTCPeerConnection = wrapped;
    return wrapped;
  }

  prepare(url: string, token: string): void {
    void this.room.prepareConnection(url, token).catch(() => undefined);
  }

  async connect(url: string, token: string, gate: RoomGate, options: ConnectOptions): Promise<void> {
    if (this.closed) throw new Error('voice-connection-closed');
    this.roomUrl = url;
    this.lastGate = { ...gate };
    this.dtxAllowed = options.dtx === true;
    this.regional.granted(options.pageGrant);
    this.regionalCall = options.pageGrant !== null;
    this.regionalNativeAudio = this.regionalCall && options.nativeAudioAfterPage !== null;
    let captureError: unknown = null;
    const capture = () =>
      this.mic.captureMic().catch((error: unknown) => {
        captureError = error;
        return null;
      });
    const nativeToken = options.nativeAudioToken;
    const nativeAfterPage = options.nativeAudioAfterPage;
    const native = nativeToken !== null || nativeAfterPage !== null;
    // The native engine captures the microphone itself; the page leg takes none.
    this.joiningCapture = native ? Promise.resolve(null) : capture();
    if (!native) void this.processing.готовитьDeepFilterКВходу(this.joiningCapture);
    // The chain is built on the capture while the room connects, not after it.
    const prepared = this.joiningCapture.then((track) => (track && !this.closed ? this.processing.prepareInitial(track) : false));
    // A join that fails stops the capture, and its processing with it, without waiting for it.
    void prepared.catch(() => undefined);
    try {
      await this.room.connect(url, token, { peerConnectionTimeout: 30_000, websocketTimeout: 30_000 });
    } catch (error) {
      (await this.joiningCapture)?.stop();
      this.joiningCapture = null;
      if (this.preEstablishDrop?.reason === DisconnectReason.PARTICIPANT_REMOVED) throw new СнятСКомнатыПриВходе();
      throw error;
    }
    this.regional.checkPossession();
    if (native) {
      this.joiningCapture = null;
      await this.native.поднятьНатив(url, nativeToken ?? (await this.audioLegGrant.resolve(nativeAfterPage as AudioLegTokenSource)));
      await this.finishConnect();
      return;
    }
    const first = await this.joiningCapture;
    let track = first;
    if (!track && !this.closed) {
      captureError = null;
      track = await capture();
    }
    this.joiningCapture = null;
    if (this.closed) {
      track?.stop();
      throw new Error('voice-connection-closed');
    }
    if (track) {
      try {
        await this.mic.publishMic(track, track === first ? prepared : undefined);
      } catch (error) {
        track.stop();
        if (this.preEstablishDrop?.reason === DisconnectReason.PARTICIPANT_REMOVED) throw new СнятСКомнатыПриВходе();
        if (!отказПоПравам(error)) throw error;
        this.mic.setListenOnly('канал');
      }
    } else if (отказПоПравам(captureError)) {
      this.mic.setListenOnly('канал');
    } else if (отказМикрофона(captureError)) {
      this.mic.setListenOnly('микрофон');
      this.mic.reportMicRefusal(captureError, LISTEN_ONLY_PREFIX, 'join');
    } else {
      throw captureError;
    }
    this.processing.закончитьВходСDeepFilter();
    this.mic.reassertGate();
    const stored = storedOutputDevice();
    if (stored) {
      const routed = await this.setOutputDevice(stored);
      if (routed !== 'доехал') this.handlers.onOutputRoute(routed);
    }
    await this.finishConnect();
  }

  /** The last steps of a connect, whichever engine carries the sound. */
  private async finishConnect(): Promise<void> {
    if (this.closed) throw new Error('voice-connection-closed');
    if (this.preEstablishDrop) {
      throw this.preEstablishDrop.reason === DisconnectReason.PARTICIPANT_REMOVED ? new СнятСКомнатыПриВходе() : new Error('соединение с голосовым сервером разорвалось при подключении');
    }
    this.regional.checkPossession();
    this.established = true;
    installDiagPageHooks();
    callDiag.начать(() => this.diagMeta());
    beginCallOutput();
    this.вошёлВ = performance.now();
    this.pollTimer = setInterval(() => void this.poll(), ОПРОС_МС);
    navigator.mediaDevices?.addEventListener?.('devicechange', this.onDeviceChange);
    document.addEventListener('visibilitychange', this.onVisibility);
    this.stopFollowingVolumes();
    this.stopFollowingVolumes = followPersonVolumes(this.onVolumesElsewhere);
    this.micPin.start();
    this.emit();
    void this.ownGain.своюАРУНаМесте();
  }

  disconnect(reason: string): Promise<void> {
    this.disconnectFlight ??= this.close(reason);
    return this.disconnectFlight;
  }

  async applyMic(deliberateMute: boolean, gateOpen: boolean): Promise<void> {
    const wasMuted = this.lastGate.deliberateMute;
    this.lastGate = { deliberateMute, gateOpen };
    if (this.closed) return;
    if (this.native.carries()) {
      await this.native.applyMic(deliberateMute, gateOpen);
      this.emit();
      return;
    }
    if (!this.established || this.mic.missingMicRestore) {
      this.mic.reassertGate();
      return;
    }
    const track = this.mic.track;
    if (!track) {
      // A right the room took stays taken for anyone who was speaking; only a muted user gets it back.
      // A missing microphone is looked for again on the user's own unmute, not on every gate change:
      // the join has told them already.
      const retry = this.mic.listenOnlyПричина === 'микрофон' ? wasMuted && !deliberateMute : !deliberateMute;
      if (retry && this.mic.listenOnlyПричина !== 'сервер') await this.mic.restoreMissingMic('unmute');
      this.mic.reassertGate();
      return;
    }
    if (wasMuted !== deliberateMute || track.isMuted !== deliberateMute) {
      try {
        if (deliberateMute) await track.mute();
        else await track.unmute();
        if (!deliberateMute) this.mic.setListenOnly(null);
      } catch (error) {
        console.warn('[mic] микрофон не переключился:', error);
      }
    }
    this.mic.reassertGate();
    this.mic.followLocalMeter();
    this.emit();
  }

  setDeafened(deafened: boolean): void {
    this.deafened = deafened;
    this.native.setDeafened(deafened);
    this.refreshDelivery();
  }

  setParticipantVolume(identity: string, volume: number): void {
    this.volumes.set(baseIdentity(identity), clampVolume(volume, 1));
    this.refreshDelivery();
  }

  /** The volume of a participant's screen sound; the native engine gets it while it carries the sound. */
  setScreenVolume(identity: string, volume: number): void {
    this.screenVolumes.set(identity, clampVolume(volume, 1));
    this.native.nativeShareVolume(identity);
  }

  /** Push-to-talk following by the shell: the release delay in "ptt" mode, else null. */
  setPttFollow(releaseMs: number | null): void {
    this.native.setPttFollow(releaseMs);
  }

  setOutputVolume(volume: number): void {
    this.outputVolume = clampVolume(volume, 1);
    this.refreshDelivery();
  }

  обновитьБлокировки(): void {
    this.refreshDelivery();
  }

  setInputDevice(deviceId: string): Promise<void> {
    if (this.native.carries()) return this.native.нативСменитьУстройства({ input: deviceId });
    if (this.processing.forgetMicRefusal()) this.emit();
    const sequence = ++this.inputDeviceSequence;
    const switched = this.micChain.run(() => (sequence === this.inputDeviceSequence ? this.mic.setInputDeviceInner(deviceId) : Promise.resolve()));
    // The switch is over once the processing stands on the new capture: its rebuild queued behind it.
    return switched.then(() => this.micChain.run(async () => undefined));
  }

  async setOutputDevice(deviceId: string): Promise<OutputRoute> {
    if (this.closed) return 'не доехал';
    if (this.native.carries()) {
      await this.native.нативСменитьУстройства({ output: deviceId });
      return 'доехал';
    }
    const device = deviceId === 'default' ? '' : deviceId;
    this.outputRequested = device;
    const request = ++this.outputRequest;
    this.healing.cancelRemoteMuteTails();
    // One change at a time, after the earlier ones; a change overtaken while it waited does nothing.
    const run = this.outputChain.then(() => this.setOutputDeviceInner(request, deviceId, device));
    this.outputChain = run.catch(() => undefined);
    return run;
  }

  private async setOutputDeviceInner(request: number, deviceId: string, device: string): Promise<OutputRoute> {
    if (request !== this.outputRequest || this.closed) return 'не доехал';
    try {
      await this.room.switchActiveDevice('audiooutput', deviceId);
    } catch (error) {
      return outputRouteOf(error);
    }
    if (request !== this.outputRequest || this.closed) return 'не доехал';
    const elements = await this.mics.rerouteAll();
    const context = await this.playback.route(device);
    this.mics.applyAll();
    if (request !== this.outputRequest || this.closed) return 'не доехал';
    return elements !== 'доехал' ? elements : context ? 'доехал' : 'не доехал';
  }

  async startAudio(): Promise<boolean> {
    try {
      await this.room.startAudio();
      await this.playback.context()?.resume();
    } catch {
      // Still blocked: the answer says so.
    }
    this.audioBlocked = !this.room.canPlaybackAudio || !(await this.mics.playAll());
    this.emit();
    return !this.audioBlocked;
  }

  /** Rebuilds the receive of everyone talking; answers how many microphones were reset. */
  resetJitterBuffers(): number {
    return this.closed ? 0 : this.healing.resetJitterBuffers();
  }

  вернутьМикрофонПослеОтката(canSpeak: boolean): Promise<boolean> {
    return this.native.вернутьМикрофонПослеОтката(canSpeak);
  }

  повторитьМикрофон(): Promise<boolean> {
    if (this.mic.listenOnlyПричина !== 'микрофон') return Promise.resolve(false);
    return this.mic.restoreMissingMic('retry');
  }

  /** Changes the live capture's processing; the next capture takes the stored settings anyway. */
  setAudioConstraints(partial: AudioConstraintsWish): Promise<void> {
    if (this.closed) return Promise.resolve();
    return this.constraintChanges.request(partial).then(() => {
      if (this.closed) return;
      this.room.options.audioCaptureDefaults = micConstraints(undefined, this.ownGain.captureAgcWanted());
      this.mic.reassertGate();
      this.emit();
      this.ownGain.сверитьСвоюАРУ();
      void this.ownGain.своюАРУНаМесте();
    });
  }

  localLevel(): number {
    return this.native.localLevel() ?? this.meters.localLevel();
  }

  pageMicLevel(kind: MicLevelKind): number {
    return this.meters.localLevel(kind);
  }

  /** The name of the microphone the live capture runs on, as the system gives it. */
  liveInputLabel(): string | null {
    const track = this.mic.rawMic();
    return track && track.readyState !== 'ended' && track.label ? track.label : null;
  }

  /** The device and group the live capture runs on. */
  activeInputInfo(): { deviceId: string | null; groupId: string | null } | null {
    const track = this.mic.rawMic();
    if (!track || track.readyState === 'ended') return null;
    const settings = track.getSettings();
    return { deviceId: settings.deviceId ?? null, groupId: settings.groupId ?? null };
  }

  /** The far-talk listener runs while a box suppressor may yield, an echo stage takes its reference or own gain works. */
  private уступПоКлючу(): void {
    const inPage = !this.closed && this.established && !this.native.carries() && !this.regionalNativeAudio;
    const key = settings.farTalkYield === '1';
    if (inPage && (key || this.processing.коробкаЭха() || this.processing.своейАРУ())) this.дальнийСлух.update(key);
    else this.дальнийСлух.stop();
  }

  /** The settings of the microphone's processing changed: the chain follows them. */
  refreshMicProcessing(): Promise<void> {
    if (this.closed || this.native.carries() || !this.mic.track) return Promise.resolve();
    return this.processing.rebuild();
  }

  /** The user retries DeepFilterNet or chooses it again: the microphone that refused it tries again. */
  повторитьDeepFilterНаМикрофоне(): Promise<void> {
    if (this.processing.forgetMicRefusal()) this.emit();
    return this.refreshMicProcessing();
  }

  currentOutputDevice(): string {
    const device = this.outputRequested ?? storedOutputDevice() ?? '';
    return device === 'default' ? '' : device;
  }

  micGain(identity: string): number {
    const base = baseIdentity(identity);
    if (this.deafened || this.handlers.заблокирован(base)) return 0;
    return Math.min(MAX_MIC_VOLUME, (this.volumes.get(base) ?? 1) * this.outputVolume);
  }

  private refreshDelivery(): void {
    this.native.refreshVolumes();
    this.mics.applyAll();
    for (const participant of this.room.remoteParticipants.values()) {
      const gain = this.micGain(participant.identity);
      for (const publication of participant.audioTrackPublications.values()) if (publication.isSubscribed) publication.setEnabled(gain > 0);
    }
    this.emit();
  }

  async permissionsChanged(): Promise<void> {
    if (this.closed) return;
    if (this.native.carries() || this.mic.listenOnlyПричина === 'натив') {
      this.emit();
      return;
    }
    if (!this.mic.microphoneMayPublish()) {
      this.mic.setListenOnly('сервер');
      await this.mic.unpublishMic();
    } else if (this.mic.listenOnlyПричина === 'сервер') {
      // Given back: everyone leaves listening with the microphone shut (the store mutes whoever was
      // not); the next unmute publishes.
      this.mic.setListenOnly(null);
    } else if (this.mic.listenOnlyПричина === 'канал') {
      this.mic.setListenOnly(null);
      await this.applyMic(this.lastGate.deliberateMute, this.lastGate.gateOpen);
    }
    this.mic.reassertGate();
    this.emit();
  }

  disconnected(reason: DisconnectReason | undefined): void {
    if (this.closed) return;
    this.healing.cancelRemoteMuteTails();
    const rejoinAllowed = !REJOIN_REFUSED.has(reason);
    if (rejoinAllowed && this.regional.recover(reason ?? null)) return;
    if (rejoinAllowed) this.native.startRegionalRecovery();
    else this.native.forgetRegionalRecovery();
    this.regional.forget();
    this.audioLegGrant.abort();
    if (!this.established) {
      this.preEstablishDrop = { reason };
      return;
    }
    if (rejoinAllowed && this.regionalNativeAudio) {
      // The room ended: the recovery finishes with its reason; without one nothing proves the stop.
      if (this.native.regionalRecoveryRunning()) void this.native.finishRegionalRecovery(reason ?? null);
      else this.handlers.onRecoveryRefused(STOP_UNCONFIRMED, true);
    } else if (rejoinAllowed) {
      this.handlers.onDropped(this.dropFacts(reason ?? null));
    } else if (reason === DisconnectReason.DUPLICATE_IDENTITY) {
      this.handlers.onDuplicate();
    } else if (reason === DisconnectReason.PARTICIPANT_REMOVED) {
      this.handlers.onRemoved();
    }
  }

  dropFacts(reason: number | null): DropFacts {
    return { причина: reason, рестарт: this.полныйРестарт, послеВходаМс: Math.round(performance.now() - this.вошёлВ), вСети: navigator.onLine };
  }

  private async poll(): Promise<void> {
    if (this.closed) return;
    this.pollTicks += 1;
    try {
      await расклинитьПриём(this.room);
    } catch (error) {
      console.warn('[голос] расклинивание приёма бросило — пропускаю', error);
    }
    try {
      this.meter.deadPathCheck();
    } catch (error) {
      console.warn('[голос] сторож обрыва бросил — пропускаю', error);
    }
    this.healing.healRemoteAudio();
    this.healing.сторожЗавала();
    this.gate.syncTransmit();
    try {
      this.эхоСторож.run();
    } catch (error) {
      console.warn('[голос] сторож эха бросил — пропускаю', error);
    }
    try {
      this.уступПоКлючу();
    } catch (error) {
      console.warn('[голос] слух собеседника бросил — пропускаю', error);
    }
    const regular = !document.hidden || this.pollTicks % HIDDEN_POLL_EVERY === 0;
    const reports = regular ? await this.meter.measure(true) : null;
    try {
      await this.screen.poll(this.pcs, regular, reports);
    } catch (error) {
      console.warn('[показ] опрос показа бросил — пропускаю', error);
    }
    this.emit();
  }

  emit(): void {
    if (this.closed) return;
    const sdk = sdkQuality(this.room);
    const icon = this.meter.значокЗвонка(sdk, performance.now());
    this.qualityConfirm.note(icon.quality, sdk);
    this.handlers.onUpdate({
      ...this.meter.read,
      ...icon,
      participants: this.participantList.records(),
      видеоПриём: this.screen.viewing.видеоПриём,
      качествоLiveKit: sdk,
      audioBlocked: this.audioBlocked,
      listenOnly: this.mic.listenOnly,
      listenOnlyПричина: this.mic.listenOnlyПричина,
      reconnecting: this.reconnecting || this.native.reconnecting(),
      ...this.micReadouts(),
      gateLive: this.mic.processor?.gateLive() ?? null,
      micFloorDb: this.mic.processor?.noiseFloorDb() ?? null,
    });
  }

  /** What the diagnostics report says of the microphone chain. */
  private diagMeta(): DiagMeta {
    const { micPath, шумодавСейчас } = this.micReadouts();
    const applied = (this.mic.rawMic()?.getSettings() as { echoCancellation?: boolean | string; noiseSuppression?: boolean } | undefined) ?? {};
    const ec = applied.echoCancellation === true ? 'on' : applied.echoCancellation === false ? 'off' : ECHO_MODES.has(String(applied.echoCancellation)) ? (applied.echoCancellation as DiagMeta['ec']) : 'unknown';
    const ns = шумодавСейчас === 'rnnoise' || шумодавСейчас === 'deepfilter' ? шумодавСейчас : applied.noiseSuppression === true ? 'browser' : 'none';
    return { ns, ec, path: micPath === 'box' || micPath === 'graph' || micPath === 'native' ? micPath : 'none' };
  }

  private micReadouts(): Pick<RoomUpdate, 'micPath' | 'шумодавСейчас' | 'dfОтказМикрофона'> {
    if (this.native.carries()) return { micPath: 'native', шумодавСейчас: this.native.suppressorNow(), dfОтказМикрофона: null };
    if (!this.mic.track) return { micPath: 'none', шумодавСейчас: null, dfОтказМикрофона: null };
    return { micPath: this.processing.path(), шумодавСейчас: this.processing.suppressorNow(), dfОтказМикрофона: this.processing.dfОтказМикрофона() };
  }

  private async close(reason: string): Promise<void> {
    this.closed = true;
    this.regional.close();
    this.regionalNativeAudio = false;
    this.audioLegGrant.abort();
    this.native.close(() => void shellCommands()?.invoke('native_voice_stop', { session: null }).catch(() => undefined));
    console.info(`[голос] выход из комнаты: ${reason}`);
    if (this.established) callDiag.закончить(...diagEndOf(reason));
    if (this.pollTimer !== null) clearInterval(this.pollTimer);
    this.pollTimer = null;
    this.gate.stop();
    this.micPin.stop();
    this.meters.close();
    this.qualityConfirm.stop();
    document.removeEventListener('visibilitychange', this.onVisibility);
    this.stopFollowingVolumes();
    this.healing.close();
    navigator.mediaDevices?.removeEventListener?.('devicechange', this.onDeviceChange);
    if (this.myPC && globalThis.RTCPeerConnection === this.myPC && pagePeerConnection) globalThis.RTCPeerConnection = pagePeerConnection;
    this.эхоСторож.stop();
    this.дальнийСлух.stop();
    endCallOutput();
    this.mics.detachAll();
    this.playback.close();
    this.mic.processor?.destroy();
    this.mic.processor = null;
    this.processing.close();
    void this.micCtx?.close().catch(() => undefined);
    this.micCtx = null;
    const joining = this.joiningCapture;
    this.joiningCapture = null;
    void joining?.then((track) => track?.stop());
    this.mic.track?.stop();
    await Promise.all([this.screen.close(), this.camera.close()]);
    try {
      await this.room.disconnect();
    } catch (error) {
      console.warn('[голос] комната закрылась с ошибкой:', error);
    }
  }
}
