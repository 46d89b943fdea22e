// The native engine inside one call: raised after the page leg joined, it carries the sound while
// the page leg keeps signalling, video and screens and receives no audio. Its events are mirrored
// into the call, and a lost native sound hands the call back to the page engine.
import { Track, type RemoteParticipant, type Room } from 'livekit-client';
import type { DropFacts, ListenOnlyReason, RoomGate, RoomHandlers } from '../../../store/voice';
import { nativeVoiceCapabilities, type NativeCapabilities } from './capabilities';
import { resolveNativeDevice } from './deviceResolution';
import { markNativeFailed } from './engineState';
import { fallbackAllowed, NativeDeviceSelectionError, NativeVoiceFailed, NativeVoicePhysicalUnconfirmed } from './errors';
import type { NativeVoiceEvent } from './eventPayload';
import {
  deepFilterFallbackText,
  DEVICE_NEEDS_PAGE,
  DEVICE_SWITCH_FAILED,
  disconnectKind,
  echoHeardLog,
  micChainFailedText,
  OLD_PEER_REASON,
  OVERLOAD_TEXT,
  REGIONAL_LOST,
  STOP_UNCONFIRMED,
} from './nativeTexts';
import { peerVolumeList } from './peerVolumes';
import { RegionalNativeRecovery, type PageIdentity } from './regionalRecovery';
import { diffNativeStats, type StatsSnapshot } from './statsDiff';
import type { NativeSessionHandle } from './sessionHandle';
import { nativeProcessing, startArgs, type MicSettings } from './startArgs';
import { startNativeVoice } from './startNativeVoice';

const METER_VALID_MS = 400;
const SPEAKING_LEVEL = 0.012;
const SPEAKING_HOLD_MS = 350;
const DISCONNECT_WAIT_MS = 1500;
const NOT_RAISED = 'мост оболочки недоступен';

export interface NativeLegHost {
  readonly room: Room;
  readonly handlers: RoomHandlers;
  closed(): boolean;
  established(): boolean;
  regional(): boolean;
  gate(): RoomGate;
  deafened(): boolean;
  dtxAllowed(): boolean;
  /** The microphone volume for the person (0 when blocked). */
  volumeOf(base: string): number;
  /** The volumes the user set, by base identity. */
  setVolumes(): ReadonlyMap<string, number>;
  /** The screen sound volume the user set for the sharing participant, or null. */
  screenVolumeOf(identity: string): number | null;
  baseOf(identity: string): string;
  localBase(): string;
  pageLegConnected(): boolean;
  /** Who the page leg is in its room, once known. */
  pageIdentity(): PageIdentity | null;
  /** The page leg's room and person while connected, else null. */
  pageNow(): { room: string; actor: string } | null;
  /** What the store's drop ladder hears of a lost connection. */
  dropFacts(terminal: number | null): DropFacts;
  setListenOnly(reason: ListenOnlyReason | null): void;
  /** Captures and publishes the microphone in the page again; answers whether it came back. */
  recaptureMic(): Promise<boolean>;
  emit(): void;
  disconnect(reason: string): Promise<void>;
}

const pageLeg = (identity: string) => !/~[av]$/.test(identity);

export class NativeLeg {
  private handle: NativeSessionHandle | null = null;
  private capabilities: NativeCapabilities | null = null;
  private raising = false;
  private readonly draining = new Set<NativeSessionHandle>();
  private readonly retiring = new Set<NativeSessionHandle>();
  private speakers = new Set<string>();
  private reconnectingFlag = false;
  private listenOnlyReason: ListenOnlyReason | null = null;
  private meter: { out: number; at: number } | null = null;
  private speakingUntil = 0;
  private gateReadout: { openDb: number; floorDb: number | null; adaptive: boolean; active: boolean } | null = null;
  private mutedBy: 'server' | 'watchdog' | null = null;
  private processingSent: MicSettings | null = null;
  private sentSwitches: { mic: boolean; gate: boolean; deafened: boolean } | null = null;
  private disconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private overloadTold = false;
  private deepFilter = false;
  /** The native microphone chain stopped working for this session. */
  private chainFailed = false;
  private deviceIntent = 0;
  private wantedDevices: { input?: string | null; output?: string | null } = {};
  private statsSnapshot: StatsSnapshot = new Map();
  /** The push-to-talk following the store wants (release delay, or null for off) and what the session has. */
  private pttFollow: number | null = null;
  private pttFollowSent: number | null = null;
  private readonly regionalRecovery: RegionalNativeRecovery;

  constructor(private readonly host: NativeLegHost) {
    this.regionalRecovery = new RegionalNativeRecovery({
      handlers: () => host.handlers,
      closed: () => host.closed(),
      pageNow: () => host.pageNow(),
      // A recovery finished by the room's own end is no restart.
      facts: (terminal) => ({ ...host.dropFacts(terminal), рестарт: terminal === null }),
    });
  }

  /** True while a handle is adopted, and after a loss until the stopped session released its output. */
  get nativeVoiceLive(): boolean {
    return this.handle !== null || this.draining.size > 0;
  }

  /** Raising or carrying: the page engine stays off the sound. */
  carries(): boolean {
    return this.raising || this.handle !== null;
  }

  нативСеанс(): NativeSessionHandle | null {
    return this.handle;
  }

  нативУстройства(): { recording: string; playout: string; aec: string } | null {
    return this.handle ? { recording: this.handle.recordingDevice, playout: this.handle.playoutDevice, aec: this.handle.aec } : null;
  }

  нативныеПриборы(): { gate: NativeLeg['gateReadout']; deepFilter: boolean; mutedBy: NativeLeg['mutedBy'] } {
    return { gate: this.gateReadout, deepFilter: this.deepFilter, mutedBy: this.mutedBy };
  }

  /** The suppressor the native chain runs: none while suppression is off or after the chain failed. */
  suppressorNow(): 'rnnoise' | 'deepfilter' | null {
    if (!this.handle || this.chainFailed || !this.processingSent?.denoise) return null;
    return this.deepFilter ? 'deepfilter' : 'rnnoise';
  }

  /** The native session is reconnecting its audio leg. */
  reconnecting(): boolean {
    return this.reconnectingFlag;
  }

  /** Whether the audio leg of this identity speaks, by the native engine's list. */
  speaking(identity: string): boolean {
    return this.speakers.has(identity);
  }

  localSpeaking(now = performance.now()): boolean {
    return this.handle !== null && now < this.speakingUntil;
  }

  /** The native meter while it is fresh. */
  localLevel(now = performance.now()): number | null {
    return this.meter && now - this.meter.at <= METER_VALID_MS ? this.meter.out : null;
  }

  /** The receive figures of the native session since the last reading; null while it does not carry the sound. */
  async receiveFigures(): Promise<{ jitterBufferMs: number | null; concealment: number | null } | null> {
    const handle = this.handle;
    if (!handle) return null;
    const reply = await handle.показания();
    if (handle !== this.handle) return null;
    const diff = diffNativeStats(reply, this.statsSnapshot);
    this.statsSnapshot = diff.snapshot;
    return { jitterBufferMs: diff.jitterBufferMs, concealment: diff.concealment };
  }

  нативнаяОбработка(): MicSettings {
    return nativeProcessing(this.capabilities);
  }

  async поднятьНатив(url: string, token: string): Promise<void> {
    this.raising = true;
    try {
      await this.raise(url, token);
    } finally {
      this.raising = false;
    }
  }

  private async raise(url: string, token: string): Promise<void> {
    const gate = this.host.gate();
    const intent = { micEnabled: !gate.deliberateMute, gateOpen: gate.gateOpen, deafened: this.host.deafened() };
    this.capabilities = await nativeVoiceCapabilities().catch(() => null);
    const processing = this.нативнаяОбработка();
    const devicesVersion = this.deviceIntent;
    let kept: unknown = null;
    let text = NOT_RAISED;
    let handle: NativeSessionHandle | null = null;
    try {
      const [recording, playout] = await Promise.all([resolveNativeDevice('input', this.wantedDevices.input), resolveNativeDevice('output', this.wantedDevices.output)]);
      const bases = [...this.host.room.remoteParticipants.values()].map((participant) => this.host.baseOf(participant.identity)).filter((base) => base !== this.host.localBase());
      const args = startArgs({ url, token, dtx: this.host.dtxAllowed(), ...intent, peerVolumes: peerVolumeList(bases, (base) => this.host.setVolumes().get(base)), recording, playout, processing });
      handle = await startNativeVoice(args, { current: () => !this.host.closed(), onEvent: (event) => this.нативноеСобытие(event) });
    } catch (error) {
      if (!fallbackAllowed(error)) kept = error;
      text = error instanceof Error ? error.message : String(error);
    }
    if (this.host.closed()) {
      if (handle) void this.stopNativeOutput(handle);
      throw new Error('voice-connection-closed');
    }
    if (!handle) {
      if (kept === null) markNativeFailed();
      await this.host.disconnect('native');
      throw kept ?? new NativeVoiceFailed(text);
    }
    this.handle = handle;
    await this.applyNewestDevices(handle, devicesVersion);
    this.processingSent = processing;
    this.sentSwitches = { mic: intent.micEnabled, gate: intent.gateOpen, deafened: intent.deafened };
    this.listenOnlyReason = null;
    this.host.setListenOnly(null);
    this.unsubscribePageAudio();
    this.refreshVolumes();
    this.нативСверитьСобеседников();
    await this.sendChangedDuringStart();
  }

  /** The device choice moved while the session started: the newest one is applied. */
  private async applyNewestDevices(handle: NativeSessionHandle, version: number): Promise<void> {
    while (version !== this.deviceIntent) {
      version = this.deviceIntent;
      try {
        const [recording, playout] = await Promise.all([resolveNativeDevice('input', this.wantedDevices.input), resolveNativeDevice('output', this.wantedDevices.output)]);
        await handle.устройства(recording, playout);
      } catch (error) {
        if (version !== this.deviceIntent) continue;
        const stop = handle.остановитьПодтверждённо();
        this.host.handlers.onCaptureRetiring(stop);
        if (!(await stop)) throw new NativeVoicePhysicalUnconfirmed();
        this.handle = null;
        markNativeFailed();
        await this.host.disconnect('native');
        throw new NativeVoiceFailed(error instanceof Error && error.message ? error.message : DEVICE_SWITCH_FAILED);
      }
    }
  }

  private async sendChangedDuringStart(): Promise<void> {
    const handle = this.handle;
    const sent = this.sentSwitches;
    if (!handle || !sent) return;
    const gate = this.host.gate();
    const refused = (what: string) => () => this.host.handlers.onMicError(`Оболочка не приняла ${what}`, false, `native:${what}`);
    await this.нативРацияДослать(handle);
    if (sent.mic !== !gate.deliberateMute) await handle.микрофон(!gate.deliberateMute).catch(refused('микрофон'));
    if (sent.gate !== gate.gateOpen) await handle.гейт(gate.gateOpen).catch(refused('рацию'));
    if (sent.deafened !== this.host.deafened()) await handle.оглохнуть(this.host.deafened()).catch(refused('оглушение'));
    this.sentSwitches = { mic: !gate.deliberateMute, gate: gate.gateOpen, deafened: this.host.deafened() };
    await this.нативОбработкуДослать();
    await handle.приборы(document.hidden ? 0 : 1).catch(refused('приборы'));
  }

  /** Sends the processing settings when they differ from the ones the session has. */
  async нативОбработкуДослать(force = false): Promise<void> {
    const handle = this.handle;
    if (!handle) return;
    const settings = this.нативнаяОбработка();
    if (!force && JSON.stringify(settings) === JSON.stringify(this.processingSent)) return;
    this.processingSent = settings;
    await handle.обработка(settings).catch((error: unknown) => console.warn('[натив-голос] обработка не принята:', error));
  }

  /** The page's microphone switches, carried by the native engine. */
  async applyMic(deliberateMute: boolean, gateOpen: boolean): Promise<void> {
    const handle = this.handle;
    const sent = this.sentSwitches;
    if (!handle || !sent) return;
    this.sentSwitches = { ...sent, mic: !deliberateMute, gate: gateOpen };
    const refused = (what: string) => (error: unknown) => {
      console.warn('[натив-голос] переключатель не принят:', error);
      this.host.handlers.onMicError(`Оболочка не приняла ${what}`, false, `native:${what}`);
    };
    if (sent.mic !== !deliberateMute) await handle.микрофон(!deliberateMute).catch(refused('микрофон'));
    if (sent.gate !== gateOpen) await handle.гейт(gateOpen).catch(refused('рацию'));
  }

  /** Push-to-talk following for the session: the release delay in "ptt" mode, else null (off). */
  setPttFollow(releaseMs: number | null): void {
    this.pttFollow = releaseMs;
    if (this.handle && this.sentSwitches) void this.нативРацияДослать(this.handle);
  }

  /** Sends the push-to-talk following when the session's differs from the wanted one. */
  async нативРацияДослать(handle: NativeSessionHandle): Promise<void> {
    const wanted = this.pttFollow;
    if (wanted === this.pttFollowSent) return;
    this.pttFollowSent = wanted;
    await handle.рация(wanted).catch((error: unknown) => {
      console.warn('[натив-голос] рация не принята:', error);
      if (handle === this.handle) this.host.handlers.onMicError('Оболочка не приняла рацию', false, 'native:рацию');
    });
  }

  setDeafened(deafened: boolean): void {
    const handle = this.handle;
    if (!handle || !this.sentSwitches) return;
    this.sentSwitches = { ...this.sentSwitches, deafened };
    void handle.оглохнуть(deafened).catch(() => this.host.handlers.onMicError('Оболочка не приняла «оглохнуть»', false, 'native:оглохнуть'));
  }

  /** The person's microphone volume, sent to their audio leg, and their screen sound's, sent to each leg sharing it. */
  нативГромкостиДля(identity: string): void {
    const handle = this.handle;
    const base = this.host.baseOf(identity);
    if (!handle || base === this.host.localBase()) return;
    void handle.громкость(`${base}~a`, this.нативГромкостьМикрофона(base)).catch(() => undefined);
    for (const participant of this.host.room.remoteParticipants.values()) {
      if (this.host.baseOf(participant.identity) !== base || !sharesScreenSound(participant)) continue;
      this.nativeShareVolume(participant.identity);
    }
  }

  /** The screen sound volume the user set for this sharing participant; nothing when none was set. */
  nativeShareVolume(identity: string): void {
    const volume = this.host.screenVolumeOf(identity);
    if (!this.handle || volume === null) return;
    void this.handle.громкостьПоказа(identity, Math.min(2, Math.max(0, volume))).catch(() => undefined);
  }

  нативГромкостьМикрофона(base: string): number {
    return Math.min(2, Math.max(0, this.host.volumeOf(base)));
  }

  /** Re-sends every person's volume (after a volume, block or output change). */
  refreshVolumes(): void {
    for (const participant of this.host.room.remoteParticipants.values()) if (pageLeg(participant.identity)) this.нативГромкостиДля(participant.identity);
  }

  private unsubscribePageAudio(): void {
    for (const participant of this.host.room.remoteParticipants.values()) {
      for (const publication of participant.audioTrackPublications.values()) publication.setSubscribed(false);
    }
  }

  /** Every remote audio of other persons plays in the page again. */
  вернутьЗвукСтранице(): void {
    for (const participant of this.host.room.remoteParticipants.values()) {
      if (this.host.baseOf(participant.identity) === this.host.localBase()) continue;
      for (const publication of participant.audioTrackPublications.values()) publication.setSubscribed(true);
    }
  }

  /** After a fallback: listening only until the page's own microphone is back (when speaking is allowed). */
  async вернутьМикрофонПослеОтката(canSpeak: boolean): Promise<boolean> {
    this.listenOnlyReason = null;
    this.host.setListenOnly(canSpeak ? 'микрофон' : 'канал');
    this.вернутьЗвукСтранице();
    if (!canSpeak || this.host.closed()) {
      this.host.emit();
      return false;
    }
    const back = await this.host.recaptureMic();
    if (back) this.host.setListenOnly(null);
    this.host.emit();
    return back;
  }

  /** A peer whose page does not know the legs cannot hear an audio leg: the sound goes back to the page. */
  нативСверитьСобеседников(): void {
    if (!this.handle) return;
    for (const participant of this.host.room.remoteParticipants.values()) {
      if (!pageLeg(participant.identity) || this.host.baseOf(participant.identity) === this.host.localBase()) continue;
      if (!knowsLegs(participant)) {
        this.нативПотерян(OLD_PEER_REASON, true, true);
        return;
      }
    }
  }

  /** The user chose another device: the native engine switches, or gives the sound to the page when the choice cannot be named. */
  async нативСменитьУстройства(current: { input?: string | null; output?: string | null }): Promise<void> {
    this.wantedDevices = { ...this.wantedDevices, ...current };
    const version = ++this.deviceIntent;
    const handle = this.handle;
    if (!handle) return;
    try {
      const [recording, playout] = await Promise.all([resolveNativeDevice('input', this.wantedDevices.input), resolveNativeDevice('output', this.wantedDevices.output)]);
      if (version !== this.deviceIntent || handle !== this.handle) return;
      await handle.устройства(recording, playout);
    } catch (error) {
      if (version !== this.deviceIntent || handle !== this.handle) return;
      if (error instanceof NativeDeviceSelectionError) await this.recoverNativeDeviceSelection(handle);
      else console.warn('[натив-голос] устройства не переключились:', error);
    }
  }

  async recoverNativeDeviceSelection(handle: NativeSessionHandle): Promise<void> {
    markNativeFailed();
    if (this.host.regional()) {
      if (this.startRegionalRecovery()) void this.regionalRecovery.finish(null);
      else this.host.handlers.onRecoveryRefused(STOP_UNCONFIRMED, true);
      return;
    }
    this.retiring.add(handle);
    const stop = handle.остановитьПодтверждённо();
    this.host.handlers.onCaptureRetiring(stop);
    const clean = await stop;
    this.retiring.delete(handle);
    if (!clean) {
      this.host.handlers.onRecoveryRefused(STOP_UNCONFIRMED, true);
      return;
    }
    this.нативПотерян(DEVICE_NEEDS_PAGE, true, false);
  }

  нативноеСобытие(event: NativeVoiceEvent): void {
    if (!this.handle || this.host.closed()) return;
    switch (event.вид) {
      case 'speakers':
        this.speakers = new Set(event.identities);
        break;
      case 'mic-muted':
        this.mutedBy = event.by;
        if (!event.muted && event.by === 'server' && this.listenOnlyReason === 'канал') this.setListenOnly(null);
        break;
      case 'listen-only':
        this.setListenOnly('канал');
        break;
      case 'reconnecting':
      case 'reconnected':
        this.speakers.clear();
        this.reconnectingFlag = event.вид === 'reconnecting';
        break;
      case 'participant-joined':
        this.нативГромкостиДля(event.identity);
        break;
      case 'device-moved':
        this.host.handlers.onDeviceMoved(event.flow, event.name, event.why);
        break;
      case 'echo-heard':
        console.info(echoHeardLog(event));
        void this.нативОбработкуДослать(true);
        break;
      case 'capture-failed':
        this.нативПотерян(`захват микрофона не завёлся: ${event.reason}`, true, false);
        return;
      case 'capture-stalled':
        this.нативПотерян('микрофон включён, а звук не идёт', true, false);
        return;
      case 'playout-stalled':
        this.нативПотерян('звук собеседников не воспроизводится', true, false);
        return;
      case 'disconnected':
        this.disconnected(event.reason);
        return;
      case 'ended':
        if (this.disconnectTimer === null) this.нативПотерян('сеанс звука в оболочке завершился', true, false);
        return;
      case 'mic-meter':
        this.meter = { out: event.out, at: performance.now() };
        if (event.out > SPEAKING_LEVEL) this.speakingUntil = performance.now() + SPEAKING_HOLD_MS;
        break;
      case 'mic-gate':
        this.gateReadout = { openDb: event.open_db, floorDb: event.floor_db, adaptive: event.adaptive, active: event.active };
        break;
      case 'mic-overload':
        if (!this.overloadTold && this.processingSent?.denoise) {
          this.overloadTold = true;
          this.host.handlers.onDenoiseBypassed(OVERLOAD_TEXT, 'снят');
        }
        break;
      case 'mic-engine':
        this.deepFilter = event.engine === 'deepfilter';
        if (event.reason !== null) this.host.handlers.onDeepFilterFallback(deepFilterFallbackText(event.reason));
        break;
      case 'mic-failed':
        this.chainFailed = true;
        this.host.handlers.onMicProcDegraded(micChainFailedText(this.lostProcessing(), this.processingSent?.noise_suppression === true));
        break;
      default:
        return;
    }
    this.host.emit();
  }

  private lostProcessing(): string[] {
    const sent = this.processingSent;
    if (!sent) return [];
    return [...(sent.denoise ? ['шумодав'] : []), ...(sent.gate_on ? ['гейт'] : []), ...(sent.auto_gain_control ? ['усиление'] : [])];
  }

  private disconnected(reason: string): void {
    const text = `комната отключила звуковую ногу (${reason})`;
    const kind = disconnectKind(reason);
    if (kind === 'final') {
      this.нативПотерян(text, false, false);
    } else if (kind === 'fallback') {
      this.нативПотерян(text, true, false);
    } else if (this.disconnectTimer === null) {
      this.disconnectTimer = setTimeout(() => {
        this.disconnectTimer = null;
        this.нативПотерян(text, this.host.pageLegConnected(), false);
      }, DISCONNECT_WAIT_MS);
    }
  }

  private setListenOnly(reason: ListenOnlyReason | null): void {
    this.listenOnlyReason = reason;
    this.host.setListenOnly(reason);
  }

  нативПотерян(reason: string, fallBack: boolean, oldPeer: boolean): void {
    const handle = this.handle;
    if (!handle || this.host.closed() || this.retiring.has(handle) || this.regionalRecovery.retires(handle)) return;
    // A regional call rejoins on a fresh grant instead of handing the sound to the page.
    if (this.host.regional() && fallBack && this.startRegionalRecovery()) {
      void this.regionalRecovery.finish(null);
      return;
    }
    this.handle = null;
    this.clearReadouts();
    void this.stopNativeOutput(handle);
    this.setListenOnly('натив');
    if (this.host.regional()) {
      this.host.handlers.onRecoveryRefused(REGIONAL_LOST, false);
    } else {
      this.вернутьЗвукСтранице();
      this.host.handlers.onNativeLost(reason, fallBack, oldPeer);
    }
    this.host.emit();
  }

  /** A regional call's native recovery: stops the session and tells the store; false when not for this call. */
  startRegionalRecovery(): boolean {
    const handle = this.handle;
    if (!handle || !this.host.regional() || !this.host.established() || this.host.closed()) return false;
    this.regionalRecovery.start(handle, this.host.pageIdentity());
    return true;
  }

  regionalRecoveryRunning(): boolean {
    return this.regionalRecovery.running();
  }

  /** Finishes the running recovery, `terminal` being the room's reason when the room ended. */
  finishRegionalRecovery(terminal: number | null): Promise<void> {
    return this.regionalRecovery.finish(terminal);
  }

  forgetRegionalRecovery(): void {
    this.regionalRecovery.forget();
  }

  private clearReadouts(): void {
    if (this.disconnectTimer !== null) clearTimeout(this.disconnectTimer);
    this.disconnectTimer = null;
    this.speakers.clear();
    this.reconnectingFlag = false;
    this.meter = null;
    this.speakingUntil = 0;
    this.gateReadout = null;
    this.mutedBy = null;
    this.chainFailed = false;
    this.sentSwitches = null;
    this.pttFollowSent = null;
    this.statsSnapshot = new Map();
  }

  /** Stops the session; the handle drains until its stop confirmed the output released. */
  async stopNativeOutput(handle: NativeSessionHandle): Promise<void> {
    this.draining.add(handle);
    await handle.остановить();
    if (handle.выводОсвобождён() || !handle.сеансовыеКоманды) this.draining.delete(handle);
    this.host.emit();
  }

  /** The meters run only while the page is seen. */
  visibilityChanged(): void {
    void this.handle?.приборы(document.hidden ? 0 : 1).catch(() => undefined);
  }

  /** The connection closes: the session stops, or any session a start left behind. */
  close(stopAny: () => void): void {
    const handle = this.handle;
    this.handle = null;
    this.clearReadouts();
    this.regionalRecovery.forget();
    if (handle) void this.stopNativeOutput(handle);
    else if (this.raising) stopAny();
  }
}

function knowsLegs(participant: RemoteParticipant): boolean {
  return participant.attributes?.legs === '1';
}

function sharesScreenSound(participant: RemoteParticipant): boolean {
  return [...participant.audioTrackPublications.values()].some((publication) => publication.source === Track.Source.ScreenShareAudio);
}
