// Our microphone in the room: its capture, publication and republication, the gate and DTX on its
// sender, the processor face hung on the live capture, and the listen-only standing when none goes out.
import { AudioPresets, createLocalAudioTrack, type LocalAudioTrack, type LocalTrackPublication, type Room, Track } from 'livekit-client';
import type { ListenOnlyReason, RoomGate, RoomHandlers } from '../../store/voice';
import { reconcileCaptureEcho } from './echo/captureEcho';
import type { LevelMeters } from './levelMeters';
import type { MicChain } from './micChain';
import { disableMicDtx, publishedWithDtx, recordMicDtx } from './micDtx';
import { withMicHeldShut } from './micHold';
import { captureEchoActive, dtxWanted, micConstraints, micRefusalWords, отказМикрофона, отказПоПравам } from './micProfile';
import { ownProcessorFace, passThroughProcessor, type MicProcessor } from './micProcessor';
import type { MicProcessing } from './micProcessing';
import type { OwnGain } from './ownGain';
import { rawCapture } from './sdkHooks';
import { within } from './stageLimit';
import type { TransmitGate } from './transmitGate';

const МИКРОФОН_В_ГРАНТЕ = 2;
const STAGE_LIMIT_MS = 15_000;
export const SPEECH = { maxBitrate: Math.min(AudioPresets.speech.maxBitrate, 64_000) };

/** What the sender reads of the call. */
export interface MicSenderHost {
  readonly room: Room;
  readonly handlers: Pick<RoomHandlers, 'onMicError'>;
  readonly processing: Pick<MicProcessing, 'micProc' | 'отпуститьСыройЭха' | 'prepareInitial' | 'published'>;
  readonly ownGain: Pick<OwnGain, 'captureAgcWanted'>;
  readonly meters: Pick<LevelMeters, 'attachLocal' | 'detachLocal'>;
  readonly micChain: MicChain;
  readonly gate: Pick<TransmitGate, 'updateQuiet'>;
  readonly lastGate: RoomGate;
  readonly closed: boolean;
  readonly dtxAllowed: boolean;
  currentOutputDevice(): string;
  emit(): void;
}

export class MicSender {
  track: LocalAudioTrack | null = null;
  processor: MicProcessor | null = null;
  missingMicRestore: Promise<boolean> | null = null;
  listenOnly = false;
  listenOnlyПричина: ListenOnlyReason | null = null;

  constructor(private readonly host: MicSenderHost) {}

  /** The page's own microphone after the native sound was lost. */
  async recaptureMic(): Promise<boolean> {
    if (this.host.closed || !this.microphoneMayPublish()) return false;
    const back = await this.republishMic();
    this.reassertGate();
    return back;
  }

  /** The grant lets us publish the microphone: any source, or a list with the microphone in it. */
  microphoneMayPublish(): boolean {
    const permissions = this.host.room.localParticipant.permissions;
    if (!permissions) return true;
    return permissions.canPublish && (permissions.canPublishSources.length === 0 || permissions.canPublishSources.includes(МИКРОФОН_В_ГРАНТЕ));
  }

  /** The SDK replaced the capture's browser track: what hangs on the old one moves to the new one. */
  captureRestarted(track: LocalAudioTrack | null): void {
    if (!track || track !== this.track) return;
    this.processor?.destroy();
    const own = this.host.processing.micProc;
    this.processor = own ? ownProcessorFace(own) : passThroughProcessor(rawCapture(track));
    this.followLocalMeter();
  }

  rawMic(): MediaStreamTrack | null {
    return this.track ? rawCapture(this.track) : null;
  }

  /** The browser's capture follows the echo cancellation its device pair calls for. */
  private reconcileEcho(track: LocalAudioTrack): Promise<void> {
    return this.host.micChain
      .run(() =>
        reconcileCaptureEcho({
          raw: () => (this.track === track ? rawCapture(track) : null),
          isCurrent: () => !this.host.closed && this.track === track,
          output: () => this.host.currentOutputDevice(),
          releaseRawHold: () => this.host.processing.отпуститьСыройЭха(),
          restart: async () => {
            const deviceId = rawCapture(track).getSettings().deviceId ?? null;
            await within(track.restartTrack(micConstraints(deviceId, this.host.ownGain.captureAgcWanted())), STAGE_LIMIT_MS, 'эхоподавление нового захвата');
            this.captureRestarted(track);
          },
        }),
      )
      .catch((error: unknown) => console.warn('[mic] эхоподавление захвата не сверилось:', error));
  }

  /** Nothing processed the microphone and nothing could stand in: the call goes on listening only. */
  async processingListenOnly(code: string): Promise<void> {
    console.warn(`[mic] микрофон снят (${code})`);
    this.setListenOnly('микрофон');
    const track = this.track;
    if (!track) return;
    track.stop();
    await this.unpublishMic();
  }

  async disableMicDtx(track: LocalAudioTrack): Promise<void> {
    const options = this.micPublication()?.options ?? { source: Track.Source.Microphone, red: true, audioPreset: SPEECH };
    await disableMicDtx(this.host.room.localParticipant, track, options);
    this.host.gate.updateQuiet();
  }

  /** Our level meter runs while a microphone is published and the user is not muted. */
  followLocalMeter(): void {
    const track = this.rawMic();
    if (!track || this.host.lastGate.deliberateMute) return this.host.meters.detachLocal();
    this.host.meters.attachLocal(this.host.room.localParticipant.identity, track, this.processor?.levels ?? null);
  }

  gateIsOpen(): boolean {
    return !this.host.lastGate.deliberateMute && this.host.lastGate.gateOpen;
  }

  micPublication(): LocalTrackPublication | undefined {
    return this.host.room.localParticipant.getTrackPublication(Track.Source.Microphone);
  }

  async captureMic(): Promise<LocalAudioTrack> {
    const track = await createLocalAudioTrack(micConstraints(undefined, this.host.ownGain.captureAgcWanted()));
    // The joining capture stays silent until it is published and the gate says otherwise.
    track.mediaStreamTrack.enabled = false;
    return track;
  }

  /** `prepared`: the joining capture's processing, already under way. */
  async publishMic(track: LocalAudioTrack, prepared?: Promise<boolean>): Promise<void> {
    if (!(await (prepared ?? this.host.processing.prepareInitial(track)))) throw new Error('микрофон без обработки не отправляется');
    if (this.host.closed) throw new Error('voice-connection-closed');
    const dtx = dtxWanted(this.host.dtxAllowed, this.host.lastGate.gateOpen, captureEchoActive(rawCapture(track)));
    await within(this.host.room.localParticipant.publishTrack(track, { source: Track.Source.Microphone, dtx, red: true, audioPreset: SPEECH }), STAGE_LIMIT_MS, 'публикация микрофона');
    recordMicDtx(track, dtx);
    this.track = track;
    this.captureRestarted(track);
    this.host.processing.published();
    void this.reconcileEcho(track);
    if (this.host.lastGate.deliberateMute) await track.mute();
  }

  async unpublishMic(): Promise<void> {
    const track = this.track;
    this.track = null;
    this.processor?.destroy();
    this.processor = null;
    this.host.meters.detachLocal();
    if (!track) return;
    try {
      await within(this.host.room.localParticipant.unpublishTrack(track, true), STAGE_LIMIT_MS, 'снятие прежнего микрофона');
    } catch (error) {
      console.warn('[mic] прежний микрофон не снялся:', error);
    }
    track.stop();
  }

  /** Takes the microphone afresh and publishes it; a muted user gets no capture until unmute. */
  async republishMic(onError?: (error: unknown) => void): Promise<boolean> {
    await this.unpublishMic();
    if (!this.microphoneMayPublish()) return false;
    if (this.host.lastGate.deliberateMute) return true;
    let track: LocalAudioTrack | null = null;
    try {
      track = await within(this.captureMic(), STAGE_LIMIT_MS, 'восстановление микрофона');
      if (this.host.closed) throw new Error('voice-connection-closed');
      await this.publishMic(track);
      this.reassertGate();
      return true;
    } catch (error) {
      track?.stop();
      onError?.(error);
      return false;
    }
  }

  restoreMissingMic(reason: string): Promise<boolean> {
    this.missingMicRestore ??= (async () => {
      try {
        if (!this.microphoneMayPublish()) {
          this.setListenOnly(this.listenOnlyПричина === 'сервер' ? 'сервер' : 'канал');
          return false;
        }
        if (this.track) return true;
        let failure: unknown = null;
        const ok = await this.republishMic((error) => (failure = error));
        if (ok) {
          this.setListenOnly(null);
        } else if (отказПоПравам(failure)) {
          this.setListenOnly(this.listenOnlyПричина === 'сервер' ? 'сервер' : 'канал');
        } else {
          this.setListenOnly('микрофон');
          if (отказМикрофона(failure)) this.reportMicRefusal(failure, 'Микрофон всё ещё недоступен. ', reason);
          else if (failure !== null && this.microphoneMayPublish()) this.host.handlers.onMicError('Не удалось включить микрофон. Попробуйте ещё раз', false, `${reason}:связь`);
        }
        return ok;
      } finally {
        this.missingMicRestore = null;
        this.host.emit();
      }
    })();
    return this.missingMicRestore;
  }

  reportMicRefusal(error: unknown, prefix: string, code: string): void {
    const words = micRefusalWords(error, prefix, code);
    this.host.handlers.onMicError(words.text, words.offerPicker, words.key);
  }

  setListenOnly(reason: ListenOnlyReason | null): void {
    this.listenOnly = reason !== null;
    this.listenOnlyПричина = reason;
  }

  reassertGate(): void {
    this.syncDtxOption();
    const track = this.rawMic();
    if (track) {
      // The processor silences the track itself while the gate is closed.
      track.enabled = !this.host.lastGate.deliberateMute;
      this.processor?.setGate(this.gateIsOpen());
    }
    this.host.gate.updateQuiet();
  }

  /** A later publication by the SDK itself (a full restart) goes out with DTX as the rule says now. */
  private syncDtxOption(): void {
    const options = this.micPublication()?.options;
    if (options) options.dtx = dtxWanted(this.host.dtxAllowed, this.host.lastGate.gateOpen, captureEchoActive(this.rawMic()));
  }

  async setInputDeviceInner(deviceId: string): Promise<void> {
    if (this.host.closed || !this.track) return;
    try {
      const track = this.track;
      await withMicHeldShut(
        track,
        async () => {
          await this.host.processing.отпуститьСыройЭха();
          await this.host.room.switchActiveDevice('audioinput', deviceId);
          // A muted track only notes the device for its next unmute, whose restart would race the
          // rebuild; the device opens now, and an unmute later only lets the sound through.
          const raw = rawCapture(track);
          if (raw.readyState !== 'live' || raw.getSettings().deviceId !== deviceId) await track.restartTrack();
        },
        false,
        () => this.host.lastGate.deliberateMute,
      );
      this.captureRestarted(track);
      if (track === this.track && publishedWithDtx(track) && captureEchoActive(rawCapture(track))) await this.disableMicDtx(track);
      this.reassertGate();
    } catch (error) {
      console.warn('[mic] микрофон не переключился — публикую заново:', error);
      if (!(await this.republishMic())) this.host.handlers.onMicError('Не удалось переключить микрофон — переподключитесь', false, 'switch');
    }
  }
}
