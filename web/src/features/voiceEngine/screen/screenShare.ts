// Puts a screen into the room: browser capture, native frames the page publishes, or the shell's
// share leg; with the share's sound from the browser or from the shell. Every asynchronous step
// checks the share's revision and cleans up after itself when it lost.
import { LocalAudioTrack, LocalVideoTrack, Track, type LocalTrack, type LocalTrackPublication, type Room } from 'livekit-client';
import { raceNativeStep } from '../../../services/bridge/nativeSteps';
import { nativeCaptureSupported, nativeScreenSoundSupported, startNativeScreenCapture, startNativeScreenSound, validWindowPid, type NativeCaptureHandle, type NativeSoundHandle } from '../../../services/bridge/screen';
import { canSendH264, выбратьКодек, type CodecWhy } from './codecChoice';
import { confirmsRestrictOwnAudio, isSoundError, restrictOwnAudioSupported, showsOwnPage, surfaceOf, type Surface } from './browserCapture';
import { presetNamed, всеУмеют, type ScreenPreset, type ScreenPresetName } from './presets';
import { legEpoch, legStats, startLeg, stopLeg, ногаПоказаУместна, type LegStats } from './shareLeg';
import { опцииПоказа, подсказкаПоказа, shareClaim } from './shareOptions';
import { ShareSender } from './shareSender';
import type { ScreenHandlers, ScreenShareSource, ScreenVideoFailure, ShareSoundState, ShareStartGuard } from './shareTypes';
import { rememberedUplink, запомнитьКанал } from './uplinkMemory';

const DRAIN_MS = 3000;
const DRAIN_LABEL = 'предыдущий захват экрана ещё закрывается';
const LEG_POLL_MS = 2000;
const LEG_MISSES = 3;
const PICKER_ABORT = 'запуск показа отменён';

export interface ShareRoom {
  room: Room;
  handlers: Partial<ScreenHandlers>;
  closed(): boolean;
  emit(): void;
  /** The room's address for the share leg, null when unknown. */
  roomUrl(): string | null;
  /** The start-bitrate claim in kbit/s (null drops it). */
  claim(kbit: number | null): void;
  /** Whether the browser encodes VP8 with one temporal layer on request. */
  oneTemporalLayer(): Promise<boolean>;
}

interface LegState {
  revision: number;
  requestId: string;
  источник: ScreenShareSource;
  опрос: ReturnType<typeof setInterval> | null;
  сейчас: LegStats | null;
  пропусков: number;
  переход: boolean;
  начат: boolean;
  просьбаПерехода: { почему: string; кодек: 'vp8' | null } | null;
}

const firefox = (): boolean => typeof navigator !== 'undefined' && /firefox/i.test(navigator.userAgent);

const abortError = () => new DOMException(PICKER_ABORT, 'AbortError');

export class ScreenShare {
  /** One stop per native capture; a start waits for all of them. */
  static readonly nativeScreenStops = new Set<Promise<unknown>>();
  screenRevision = 0;
  screenPreset: ScreenPresetName | null = null;
  screenCodecNow: string | null = null;
  screenCodecWhy: CodecWhy | null = null;
  screenDowngraded = false;
  screenSurface: Surface | null = null;
  звукОтБраузера = false;
  screenAudioNativeFailed = false;
  screenAudioFailure: unknown = null;
  screenAudioDenied: { name: string; message: string } | null = null;
  отказВыбораЗаМс: number | null = null;
  sender: ShareSender | null = null;
  private screenStartAbort: AbortController | null = null;
  private нативнаяКартинка: NativeCaptureHandle | null = null;
  private нативныйЗвук: NativeSoundHandle | null = null;
  private показНогой: LegState | null = null;
  private preset: ScreenPreset | null = null;
  private videoTrack: LocalTrack | null = null;
  private audioTrack: LocalTrack | null = null;
  private readonly owners = new Map<MediaStreamTrack, number>();

  constructor(private readonly share: ShareRoom) {}

  static нативныйПоказДоступен(): Promise<boolean> {
    return nativeCaptureSupported().catch(() => false);
  }

  /** The share's own video publication, when one is published. */
  get publication(): LocalTrackPublication | undefined {
    return this.share.room.localParticipant.getTrackPublication(Track.Source.ScreenShare);
  }

  get sharing(): boolean {
    return this.screenPreset !== null;
  }

  get legRunning(): boolean {
    return this.показНогой?.начат === true;
  }

  // ——— starting

  async startScreenShare(presetName: string, wantSound = true, guard: ShareStartGuard): Promise<ShareSoundState> {
    const { revision, preset, current } = await this.begin(presetName, guard);
    const room = this.share.room;
    // In the shell the sound is the shell's; the browser's system audio is never asked for there.
    const shellSound = wantSound && (await nativeScreenSoundSupported().catch(() => false));
    if (shellSound) {
      await this.drain();
      this.ensure(current);
      await this.startNativeSound(null, null, revision, current, '[screen]');
    }
    const restrict = restrictOwnAudioSupported();
    const fromBrowser = wantSound && !shellSound;
    this.звукОтБраузера = fromBrowser;
    const capture = (withSound: boolean) => ({
      audio: withSound ? (restrict ? ({ restrictOwnAudio: true } as unknown as boolean) : true) : false,
      ...(withSound ? { systemAudio: restrict ? ('include' as const) : ('exclude' as const) } : {}),
      selfBrowserSurface: 'exclude' as const,
      contentHint: подсказкаПоказа(preset, this.sender?.режим ?? 'текст'),
      resolution: { width: preset.width, height: preset.height, frameRate: preset.fps },
    });
    const pickerStart = performance.now();
    try {
      try {
        await this.publishScreenCapture(capture(fromBrowser), fromBrowser, revision, current);
      } catch (error) {
        if (!fromBrowser || !isSoundError(error) || !current()) throw error;
        const name = error instanceof Error ? error.name : 'Error';
        this.screenAudioDenied = { name, message: (error instanceof Error ? error.message : String(error)).slice(0, 200) };
        this.звукОтБраузера = false;
        await this.publishScreenCapture(capture(false), false, revision, current);
      }
    } catch (error) {
      this.отказВыбораЗаМс = Math.round(performance.now() - pickerStart);
      if (revision === this.screenRevision) await this.failedStart();
      throw error;
    }
    this.ensure(current);
    return this.afterShare(room);
  }

  async startScreenShareNative(source: ScreenShareSource, presetName: string, wantSound = true, guard: ShareStartGuard): Promise<ShareSoundState> {
    const { revision, signal, preset, current } = await this.begin(presetName, guard);
    await this.drain();
    this.ensure(current);
    const leg = await this.начатьПоказНогой(source, preset, revision, current);
    try {
      if (!leg) await this.опубликоватьКартинкуСтраницей(source, preset, revision, current, signal);
    } catch (error) {
      if (revision === this.screenRevision) await this.failedStart();
      throw error;
    }
    this.ensure(current);
    this.screenSurface = source.окно ? 'window' : 'monitor';
    if (!wantSound) return 'none';
    if (source.окно && !validWindowPid(source.pid)) {
      this.screenAudioNativeFailed = true;
      return 'none';
    }
    await this.startNativeSound(source.окно ? source.pid : null, source.окно ? source.id : null, revision, current, '[показ]');
    if (this.нативныйЗвук) await this.опубликоватьНативныйЗвук(revision);
    else this.screenAudioNativeFailed = true;
    this.share.emit();
    return this.soundState();
  }

  private async begin(presetName: string, guard: ShareStartGuard) {
    void this.share.oneTemporalLayer();
    if (this.sharing || this.screenStartAbort) await this.stopScreenShare().catch(() => undefined);
    this.screenStartAbort = new AbortController();
    const signal = this.screenStartAbort.signal;
    this.screenRevision += 1;
    const revision = this.screenRevision;
    const current = () => !this.share.closed() && guard.current() && revision === this.screenRevision;
    this.ensure(current);
    const { name, preset } = presetNamed(presetName);
    this.screenPreset = name;
    this.preset = preset;
    const choice = выбратьКодек(preset, canSendH264(RTCRtpSender.getCapabilities?.('video')), this.комнатаДекодирует('h264'));
    this.screenCodecNow = choice.codec;
    this.screenCodecWhy = choice.why;
    this.screenDowngraded = false;
    const oneLayer = await this.share.oneTemporalLayer();
    this.sender = new ShareSender({
      preset,
      remembered: rememberedUplink(),
      firefox: firefox(),
      oneTemporalLayer: oneLayer,
      now: performance.now(),
      onClamp: (text) => this.sendClamp(text),
      onFellBack: (previous, now) => this.share.handlers.onScreenFellBack?.(previous, now),
    });
    this.screenSurface = null;
    this.звукОтБраузера = false;
    this.screenAudioNativeFailed = false;
    this.screenAudioFailure = null;
    this.screenAudioDenied = null;
    return { revision, signal, preset, current };
  }

  private ensure(current: () => boolean): void {
    if (!current()) throw abortError();
  }

  /** `комнатаДекодирует`: every remote page-leg participant lists the codec in "dec". */
  комнатаДекодирует(codec: string): boolean {
    const pageLegs = [...this.share.room.remoteParticipants.values()].filter((participant) => !/~[av]$/.test(participant.identity));
    return всеУмеют(pageLegs.map((participant) => participant.attributes.dec), codec);
  }

  private claimFor(preset: ScreenPreset): void {
    this.share.claim(shareClaim(preset, rememberedUplink()));
  }

  private async publishScreenCapture(options: Parameters<Room['localParticipant']['createScreenTracks']>[0], soundAsked: boolean, revision: number, current: () => boolean): Promise<void> {
    const room = this.share.room;
    const preset = this.preset as ScreenPreset;
    const tracks = await room.localParticipant.createScreenTracks(options);
    const video = tracks.find((track) => track.kind === Track.Kind.Video) as LocalVideoTrack | undefined;
    let audio = tracks.find((track) => track.kind === Track.Kind.Audio) as LocalAudioTrack | undefined;
    for (const track of tracks) this.owners.set(track.mediaStreamTrack, revision);
    try {
      if (!video) throw new Error('захват не дал картинки');
      if (!current()) throw abortError();
      const own = showsOwnPage(video.mediaStreamTrack);
      const surface = surfaceOf(video.mediaStreamTrack);
      if (audio && (!soundAsked || own || (surface !== 'browser' && !confirmsRestrictOwnAudio(audio.mediaStreamTrack)))) {
        console.warn(`[screen] системный звук снят до публикации: поверхность «${surface ?? 'не определена'}», не подтверждено исключение нашего разговора или звук не запрошен (§617.99)`);
        audio.stop();
        audio = undefined;
      }
      this.watchCaptureHandle(video, revision);
      this.claimFor(preset);
      const publishOptions = { ...опцииПоказа(preset, this.screenCodecNow ?? 'vp8', this.sender?.режим ?? 'текст', video.mediaStreamTrack.getSettings()), source: Track.Source.ScreenShare } as const;
      await room.localParticipant.publishTrack(video, publishOptions as never);
      this.videoTrack = video;
      if (audio) {
        try {
          await room.localParticipant.publishTrack(audio, { ...publishOptions, source: Track.Source.ScreenShareAudio } as never);
          this.audioTrack = audio;
        } catch (error) {
          if (!showsOwnPage(video.mediaStreamTrack)) throw error;
          audio.stop();
        }
      }
      if (showsOwnPage(video.mediaStreamTrack)) await this.dropCapturedSound();
      if (!current()) throw abortError();
      this.sender?.attach(video, performance.now());
      await this.sender?.reconcile(performance.now());
    } catch (error) {
      this.share.claim(null);
      for (const track of tracks) {
        this.owners.set(track.mediaStreamTrack, -1);
        track.stop();
        await room.localParticipant.unpublishTrack(track).catch(() => undefined);
      }
      if (this.videoTrack === video) this.videoTrack = null;
      if (this.audioTrack === audio) this.audioTrack = null;
      throw error;
    }
  }

  private watchCaptureHandle(video: LocalVideoTrack, revision: number): void {
    const check = () => {
      if (revision === this.screenRevision && showsOwnPage(video.mediaStreamTrack)) void this.dropCapturedSound();
    };
    (video.mediaStreamTrack as MediaStreamTrack & { oncapturehandlechange?: (() => void) | null }).oncapturehandlechange = check;
  }

  private async dropCapturedSound(): Promise<void> {
    const audio = this.audioTrack;
    if (!audio || this.нативныйЗвук) return;
    this.audioTrack = null;
    audio.stop();
    await this.share.room.localParticipant.unpublishTrack(audio).catch(() => undefined);
  }

  private async afterShare(room: Room): Promise<ShareSoundState> {
    const video = this.videoTrack;
    this.screenSurface = video ? surfaceOf(video.mediaStreamTrack) : null;
    const audio = this.audioTrack;
    if (audio && this.звукОтБраузера && this.screenSurface !== 'browser' && !confirmsRestrictOwnAudio(audio.mediaStreamTrack)) {
      console.warn(`[screen] системный звук снят: поверхность «${this.screenSurface ?? 'не определена'}», в таком звуке едет и наш разговор (§617.99)`);
      this.audioTrack = null;
      audio.stop();
      await room.localParticipant.unpublishTrack(audio).catch(() => undefined);
    } else if (audio) {
      audio.mediaStreamTrack.addEventListener('ended', () => this.share.emit());
    }
    if (this.нативныйЗвук) {
      if (this.screenSurface === 'monitor') await this.опубликоватьНативныйЗвук(this.screenRevision);
      else await this.stopNativeSound();
    }
    this.share.emit();
    return this.soundState();
  }

  private soundState(): ShareSoundState {
    const audio = this.audioTrack;
    if (!audio) return 'none';
    return audio.isMuted || audio.mediaStreamTrack.readyState !== 'live' ? 'muted' : 'live';
  }

  // ——— native frames and sound

  // The shell hands no share leg's capture to the page, so a leg's picture moves by a capture of its own.
  private async опубликоватьКартинкуСтраницей(source: ScreenShareSource, preset: ScreenPreset, revision: number, current: () => boolean, signal: AbortSignal): Promise<void> {
    const maxSide = Math.max(preset.width, preset.height);
    const capture = await startNativeScreenCapture(
      source.id,
      maxSide,
      preset.fps,
      source.окно && validWindowPid(source.pid) ? source.pid : null,
      (message, failure) => {
        if (revision !== this.screenRevision) return;
        console.warn('[показ] нативный захват оборвался:', message);
        this.оборватьПоказ(failureRecord(failure) ?? { code: 'capture-failed', message });
      },
      signal,
    );
    if (!capture) throw new Error('нативный захват картинки не завёлся');
    this.нативнаяКартинка = capture;
    if (!current()) {
      await this.stopNative(capture.остановить());
      throw abortError();
    }
    try {
      capture.дорожка.contentHint = подсказкаПоказа(preset, this.sender?.режим ?? 'текст');
      this.claimFor(preset);
      const video = new LocalVideoTrack(capture.дорожка, undefined, true);
      video.source = Track.Source.ScreenShare;
      this.owners.set(capture.дорожка, revision);
      const options = опцииПоказа(preset, this.screenCodecNow ?? 'vp8', this.sender?.режим ?? 'текст', { width: capture.размер.ширина, height: capture.размер.высота });
      await this.share.room.localParticipant.publishTrack(video, { ...options, source: Track.Source.ScreenShare } as never);
      this.videoTrack = video;
      if (!current()) throw abortError();
      this.sender?.attach(video, performance.now());
      await this.sender?.reconcile(performance.now());
    } catch (error) {
      this.share.claim(null);
      this.нативнаяКартинка = null;
      await this.stopNative(capture.остановить());
      throw error;
    }
  }

  private async startNativeSound(pid: number | null, sourceId: string | null, revision: number, current: () => boolean, prefix: '[показ]' | '[screen]'): Promise<void> {
    const sound = await startNativeScreenSound(
      (text) => {
        if (revision !== this.screenRevision) return;
        console.warn(`${prefix} нативный звук оборвался:`, text);
        this.screenAudioNativeFailed = true;
        void this.stopNativeSound();
        this.share.handlers.onScreenAudioFailure?.(this.screenAudioFailure);
        const audio = this.audioTrack;
        this.audioTrack = null;
        if (audio) void this.share.room.localParticipant.unpublishTrack(audio).catch(() => undefined);
        this.share.emit();
      },
      pid,
      this.screenStartAbort?.signal,
      sourceId,
      (status) => (this.screenAudioFailure = status),
    );
    if (!sound) {
      this.screenAudioNativeFailed = true;
      return;
    }
    if (!current()) {
      await this.stopNative(sound.остановить());
      throw abortError();
    }
    this.нативныйЗвук = sound;
  }

  private async опубликоватьНативныйЗвук(revision: number): Promise<void> {
    const sound = this.нативныйЗвук;
    const preset = this.preset;
    if (!sound || !preset) return;
    const track = new LocalAudioTrack(sound.дорожка, undefined, true);
    track.source = Track.Source.ScreenShareAudio;
    try {
      await this.share.room.localParticipant.publishTrack(track, { source: Track.Source.ScreenShareAudio, audioPreset: { maxBitrate: preset.audioBitrate }, dtx: false, red: false, forceStereo: true });
      if (revision !== this.screenRevision) {
        await this.share.room.localParticipant.unpublishTrack(track).catch(() => undefined);
        track.stop();
        return;
      }
      this.audioTrack = track;
    } catch (error) {
      console.warn('[screen] нативный звук не опубликован:', error);
      this.screenAudioNativeFailed = true;
    }
  }

  private async stopNativeSound(): Promise<void> {
    const sound = this.нативныйЗвук;
    this.нативныйЗвук = null;
    if (sound) await this.stopNative(sound.остановить());
  }

  private stopNative(stop: Promise<unknown>): Promise<unknown> {
    ScreenShare.nativeScreenStops.add(stop);
    void stop.finally(() => ScreenShare.nativeScreenStops.delete(stop));
    return raceNativeStep(stop, new Promise(() => undefined), DRAIN_MS, DRAIN_LABEL).catch(() => undefined);
  }

  /** `waitNativeScreenDrain`: every native stop still on its way, at most 3 s. */
  private drain(): Promise<unknown> {
    return raceNativeStep(Promise.all([...ScreenShare.nativeScreenStops]), new Promise(() => undefined), DRAIN_MS, DRAIN_LABEL);
  }

  // ——— the share leg

  private async начатьПоказНогой(source: ScreenShareSource, preset: ScreenPreset, revision: number, current: () => boolean): Promise<boolean> {
    const url = this.share.roomUrl();
    const getToken = this.share.handlers.onScreenLegToken;
    if (!getToken || !url || !this.legFits()) return false;
    const pageEpoch = await legEpoch();
    if (pageEpoch === null || !current()) return false;
    const token = await getToken().catch(() => null);
    if (!token || !current()) return false;
    const leg: LegState = { revision, requestId: crypto.randomUUID(), источник: { ...source }, опрос: null, сейчас: null, пропусков: 0, переход: false, начат: false, просьбаПерехода: null };
    this.показНогой = leg;
    let size: { width: number; height: number };
    try {
      size = await startLeg({ requestId: leg.requestId, url, token, sourceId: source.id, ...(source.окно && validWindowPid(source.pid) ? { windowPid: source.pid } : {}), maxSide: Math.max(preset.width, preset.height), fps: preset.fps, maxBitrate: preset.maxBitrate }, pageEpoch);
    } catch (error) {
      this.показНогой = null;
      void this.stopNative(stopLeg(leg.requestId).catch(() => undefined));
      const text = error instanceof Error ? error.message : String(error);
      if (text.includes('источник закрыт')) {
        this.оборватьПоказ({ code: 'source-closed', message: text });
        throw abortError();
      }
      console.warn('[показ] нога оболочки не завелась — картинка идёт страницей:', error);
      return false;
    }
    if (!current() || (!this.legFits() && !leg.просьбаПерехода?.кодек)) {
      this.показНогой = null;
      await this.stopNative(stopLeg(leg.requestId).catch(() => undefined));
      if (!current()) throw abortError();
      return false;
    }
    this.claimFor(preset);
    leg.опрос = setInterval(() => void this.опроситьПоказНогой(leg), LEG_POLL_MS);
    leg.начат = true;
    console.info(`[показ] картинка идёт ногой оболочки: ${size.width}×${size.height}, запрошено ${preset.fps} к/с`);
    const asked = leg.просьбаПерехода;
    if (asked) void this.перевестиПоказНаСтраницу(asked.почему, asked.кодек ?? undefined);
    return true;
  }

  /** `ногаПоказаУместна`: every remote page-leg participant can watch the leg's H.264. */
  legFits(): boolean {
    const pageLegs = [...this.share.room.remoteParticipants.values()].filter((participant) => !/~[av]$/.test(participant.identity));
    return ногаПоказаУместна(pageLegs, (list) => всеУмеют([list], 'h264'));
  }

  private async опроситьПоказНогой(leg: LegState): Promise<void> {
    if (this.показНогой !== leg || !leg.начат || leg.переход) return;
    const stats = await legStats(leg.requestId);
    if (this.показНогой !== leg || leg.переход) return;
    if (stats?.alive) {
      leg.пропусков = 0;
      leg.сейчас = stats;
      return;
    }
    if (stats === undefined && ++leg.пропусков < LEG_MISSES) return;
    const failure = stats?.failure ?? null;
    if (failure && (failure.code === 'frame-conversion' || failure.code === 'source-closed')) {
      this.оборватьПоказ({ code: failure.code, message: failure.message });
      return;
    }
    await this.перевестиПоказНаСтраницу(failure?.message || 'нога оболочки оборвалась');
  }

  /** Moves a leg share's picture to the page (path 2) under the leg's request id. */
  async перевестиПоказНаСтраницу(reason: string, codec?: 'vp8'): Promise<void> {
    const leg = this.показНогой;
    if (!leg) return;
    if (!leg.начат) {
      if (!leg.просьбаПерехода || (codec && !leg.просьбаПерехода.кодек)) leg.просьбаПерехода = { почему: reason, кодек: codec ?? null };
      return;
    }
    if (leg.переход) return;
    leg.переход = true;
    if (leg.опрос) clearInterval(leg.опрос);
    if (leg.revision !== this.screenRevision || !this.preset) {
      await this.stopNative(stopLeg(leg.requestId).catch(() => undefined));
      return;
    }
    console.info(`[показ] ${reason} — картинка переходит на страницу`);
    if (codec) {
      this.screenCodecNow = codec;
      this.screenDowngraded = true;
    } else {
      const choice = выбратьКодек(this.preset, canSendH264(RTCRtpSender.getCapabilities?.('video')), this.комнатаДекодирует('h264'));
      this.screenCodecNow = choice.codec;
      this.screenCodecWhy = choice.why;
    }
    const revision = leg.revision;
    try {
      await this.опубликоватьКартинкуСтраницей(leg.источник, this.preset, revision, () => revision === this.screenRevision, this.screenStartAbort?.signal ?? new AbortController().signal);
      this.показНогой = null;
      await this.stopNative(stopLeg(leg.requestId).catch(() => undefined));
      this.share.emit();
    } catch (error) {
      this.показНогой = null;
      await this.stopNative(stopLeg(leg.requestId).catch(() => undefined));
      if (revision === this.screenRevision) this.оборватьПоказ({ code: 'fallback-failed', message: `${reason}: ${error instanceof Error ? error.message : String(error)}` });
    }
  }

  /** A page-leg participant joined: a leg share moves to the page when they cannot watch it. */
  participantJoined(): void {
    if (this.показНогой && !this.legFits()) void this.перевестиПоказНаСтраницу('зашёл зритель, которому нога показа не по силам');
  }

  /** A viewer's "shareKey" request for VP8. */
  viewerAsksVp8(identity: string): void {
    if (this.показНогой) void this.перевестиПоказНаСтраницу(`зритель ${identity} не получает опорных кадров ноги`, 'vp8');
  }

  // ——— stopping

  оборватьПоказ(failure: ScreenVideoFailure): void {
    void this.stopScreenShare().catch(() => undefined);
    this.share.handlers.onScreenVideoFailure?.(failure);
  }

  private async failedStart(): Promise<void> {
    this.screenPreset = null;
    this.share.claim(null);
    await this.stopScreenShare().catch(() => undefined);
  }

  async stopScreenShare(): Promise<void> {
    this.screenStartAbort?.abort();
    this.screenStartAbort = null;
    const room = this.share.room;
    const video = this.videoTrack;
    const audio = this.audioTrack;
    for (const track of [video, audio]) if (track) this.owners.set(track.mediaStreamTrack, -1);
    this.screenRevision += 1;
    video?.stop();
    audio?.stop();
    const stops: Promise<unknown>[] = [];
    const sound = this.нативныйЗвук;
    const frames = this.нативнаяКартинка;
    const leg = this.показНогой;
    this.нативныйЗвук = null;
    this.нативнаяКартинка = null;
    this.показНогой = null;
    if (sound) stops.push(this.stopNative(sound.остановить()));
    if (frames) stops.push(this.stopNative(frames.остановить()));
    if (leg) {
      if (leg.опрос) clearInterval(leg.опрос);
      stops.push(this.stopNative(stopLeg(leg.requestId).catch((error: unknown) => console.warn('[показ] нога оболочки не остановилась:', error))));
    }
    const sender = this.sender;
    if (sender?.clamp.announced) this.sendClamp('');
    if (sender) запомнитьКанал(sender.запасЗаПоказ, sender.uplink.узко && !sender.uplink.вернутьШироко);
    this.sender = null;
    this.videoTrack = null;
    this.audioTrack = null;
    this.screenSurface = null;
    this.звукОтБраузера = false;
    this.screenPreset = null;
    this.preset = null;
    this.screenCodecNow = null;
    this.screenCodecWhy = null;
    this.screenDowngraded = false;
    this.share.claim(null);
    this.share.emit();
    let firstFailure: unknown = null;
    for (const track of [video, audio]) {
      if (!track) continue;
      await room.localParticipant.unpublishTrack(track).catch((error: unknown) => (firstFailure ??= error));
    }
    await Promise.all(stops);
    this.share.emit();
    if (firstFailure) throw firstFailure;
  }

  // ——— the clamp on the wire

  private clampUndelivered = false;
  private clampNoRightTold = false;
  private clampRefusedTold = false;

  private sendClamp(text: string, identities?: string[]): void {
    const local = this.share.room.localParticipant;
    if (local.permissions && local.permissions.canPublishData === false) {
      if (!this.clampNoRightTold) console.warn('[показ] нет права на канал данных — упор показа зрителям не уйдёт');
      this.clampNoRightTold = true;
      return;
    }
    local.publishData(new TextEncoder().encode(text), { reliable: true, topic: 'sharePinch', ...(identities ? { destinationIdentities: identities } : {}) }).then(
      () => (this.clampUndelivered = false),
      () => {
        this.clampUndelivered = true;
        if (!this.clampRefusedTold) console.warn('[показ] канал данных не принял упор показа — разошлю с возвратом связи');
        this.clampRefusedTold = true;
      },
    );
  }

  /** Sends the announced clamp again: every 30 s while announced, to newcomers, and after a failed send on reconnection. */
  разослатьЗажим(identities?: string[]): void {
    const text = this.sender?.clamp.announced;
    if (text) this.sendClamp(text, identities);
  }

  reconnected(): void {
    if (this.clampUndelivered) this.разослатьЗажим();
  }
}

function failureRecord(failure: unknown): ScreenVideoFailure | null {
  if (!failure || typeof failure !== 'object') return null;
  const { code, message } = failure as { code?: unknown; message?: unknown };
  if ((code === 'source-closed' || code === 'frame-conversion') && typeof message === 'string') return { code, message };
  return null;
}
