// The screen share's place in a call's connection: one share, the viewing of others' shares,
// their room events and data topics, and their part of each statistics poll.
import { RoomEvent, Track, type RemoteParticipant, type RemoteTrackPublication, type Room } from 'livekit-client';
import { ViewerClamps } from './clamp';
import { newClaim, заявитьПолосу, отозватьПоказ } from './bandwidthClaim';
import { readReports, videoInbound } from './inboundStats';
import { ScreenShare } from './screenShare';
import { baseIdentity } from '../legIdentity';
import { ScreenViewing } from './screenViewing';
import type { ScreenHandlers } from './shareTypes';
import { узнатьСлои } from './temporalLayers';
import { refusalOfSdkCode } from './viewingTexts';
import { declareOwnCaptureHandle } from './browserCapture';
import { installH264ProfilePreference } from './h264Preference';
import { screenTrackIdOf } from './shareReadouts';
import type { NativeShareSource, ScreenRoom, ShareSound, ShareStartGuard } from '../../../store/voice';

const CLAMP_RESEND_MS = 30_000;
const NEWCOMER_CLAMP_MS = 300;
const NEWCOMERS_DIRECT = 16;
const VIEW_REFRESH_MS = 1000;
const MAX_KEY_BYTES = 3;

export interface ScreenSideOptions {
  room: Room;
  handlers: Partial<ScreenHandlers>;
  blocked(identity: string): boolean;
  closed(): boolean;
  reconnecting(): boolean;
  emit(): void;
  roomUrl(): string | null;
}

const firefox = (): boolean => typeof navigator !== 'undefined' && /firefox/i.test(navigator.userAgent);

export class ScreenSide implements ScreenRoom {
  readonly share: ScreenShare;
  readonly viewing: ScreenViewing;
  readonly claim = newClaim();
  readonly чужойЗажим = new ViewerClamps();
  private clampSentAt = 0;
  private viewRefreshedAt = -Infinity;
  private readonly restoreAddTransceiver = installH264ProfilePreference();

  constructor(private readonly options: ScreenSideOptions) {
    const { room } = options;
    declareOwnCaptureHandle([]);
    this.share = new ScreenShare({
      room,
      handlers: options.handlers,
      closed: options.closed,
      emit: options.emit,
      roomUrl: options.roomUrl,
      claim: (kbit) => (kbit === null ? отозватьПоказ(this.claim) : void заявитьПолосу(this.claim, 'показ', kbit, performance.now())),
      oneTemporalLayer: () => узнатьСлои(firefox()),
    });
    this.viewing = new ScreenViewing({ room, blocked: options.blocked, reconnecting: options.reconnecting, emit: options.emit });
    this.wire(room);
  }

  private wire(room: Room): void {
    room
      .on(RoomEvent.TrackPublished, (publication: RemoteTrackPublication, participant: RemoteParticipant) => {
        if (publication.source !== Track.Source.ScreenShare) return;
        this.viewing.applyScreenPaused(publication, participant);
        this.viewing.applyScreenQuality(participant.identity);
      })
      .on(RoomEvent.TrackSubscribed, (_track, publication: RemoteTrackPublication, participant: RemoteParticipant) => {
        if (publication.source === Track.Source.ScreenShare) this.viewing.забытьОжиданиеПоказа(participant.identity);
        // Without an audio focus every share sound plays as subscribed.
        if (publication.source === Track.Source.ScreenShareAudio && this.viewing.слушаемПоказ !== undefined) publication.setEnabled(this.viewing.слышенПоказ(participant.identity));
      })
      .on(RoomEvent.TrackSubscriptionFailed, (trackSid: string, participant: RemoteParticipant, reason?: unknown) => {
        const publication = participant.getTrackPublicationBySid(trackSid);
        if (publication?.source === Track.Source.ScreenShare) this.viewing.отказПриёмаПоказа(participant, publication, refusalOfSdkCode(reason));
      })
      .on(RoomEvent.TrackUnpublished, (publication: RemoteTrackPublication, participant: RemoteParticipant) => {
        if (publication.source === Track.Source.ScreenShare) this.viewing.забытьОжиданиеПоказа(participant.identity);
      })
      .on(RoomEvent.ParticipantConnected, (participant: RemoteParticipant) => {
        if (/~[av]$/.test(participant.identity)) return;
        this.share.participantJoined();
        setTimeout(() => {
          const pageLegs = [...room.remoteParticipants.values()].filter((candidate) => !/~[av]$/.test(candidate.identity));
          this.share.разослатьЗажим(pageLegs.length <= NEWCOMERS_DIRECT ? [participant.identity] : undefined);
        }, NEWCOMER_CLAMP_MS);
      })
      .on(RoomEvent.ParticipantAttributesChanged, () => this.share.participantJoined())
      .on(RoomEvent.Reconnected, () => this.share.reconnected())
      .on(RoomEvent.DataReceived, (payload: Uint8Array, participant?: RemoteParticipant, _kind?: unknown, topic?: string) => {
        if (!participant) return;
        if (topic === 'shareKey') this.heardKeyRequest(payload, participant);
        else if (topic === 'sharePinch') this.heardClamp(payload, participant);
      });
  }

  // ——— what the store asks of the own share and of the viewing of others' shares

  startScreenShare(preset: string, wantSound: boolean, guard: ShareStartGuard): Promise<ShareSound> {
    return this.share.startScreenShare(preset, wantSound, guard);
  }

  /** A screen has no owner process (null); the share checks a window's. */
  startScreenShareNative(source: NativeShareSource, preset: string, wantSound: boolean, guard: ShareStartGuard): Promise<ShareSound> {
    return this.share.startScreenShareNative({ ...source, pid: source.pid ?? 0 }, preset, wantSound, guard);
  }

  stopScreenShare(): Promise<void> {
    return this.share.stopScreenShare();
  }

  screenSurface(): string | null {
    return this.share.screenSurface;
  }

  screenAudioNativeFailed(): boolean {
    return this.share.screenAudioNativeFailed;
  }

  screenAudioFailure(): unknown {
    return this.share.screenAudioFailure;
  }

  отказВыбораЗаМс(): number | null {
    return this.share.отказВыбораЗаМс;
  }

  screenAudioDenied(): { name: string; message: string } | null {
    return this.share.screenAudioDenied;
  }

  setScreenActive(identity: string | null): void {
    this.viewing.setScreenActive(identity);
  }

  setScreenPaused(paused: boolean): void {
    this.viewing.setScreenPaused(paused);
  }

  setOwnScreenPreviewPaused(paused: boolean): void {
    this.viewing.setOwnScreenPreviewPaused(paused);
  }

  setScreenAudioFocus(identity: string | null): void {
    this.viewing.setScreenAudioFocus(identity);
  }

  setScreenQuality(identity: string, quality: 'low' | 'max'): void {
    this.viewing.setScreenQuality(identity, quality);
  }

  переподключитьПоказ(identity: string): void {
    this.viewing.переподключитьПоказ(identity);
  }

  screenTrackId(identity: string): string | null {
    return screenTrackIdOf(this.options.room, identity);
  }

  private heardKeyRequest(payload: Uint8Array, participant: RemoteParticipant): void {
    if (payload.byteLength > MAX_KEY_BYTES || new TextDecoder().decode(payload) !== 'vp8') return;
    if (participant.permissions && participant.permissions.canSubscribe === false) return;
    if (!this.share.sharing) return;
    this.share.viewerAsksVp8(participant.identity);
  }

  private heardClamp(payload: Uint8Array, participant: RemoteParticipant): void {
    if (this.чужойЗажим.accept(baseIdentity(participant.identity), payload, performance.now())) this.refreshClamps(true);
  }

  private refreshClamps(force = false): void {
    const now = performance.now();
    if (!force && now - this.viewRefreshedAt < VIEW_REFRESH_MS) return;
    this.viewRefreshedAt = now;
    this.options.handlers.onScreenClamps?.(this.чужойЗажим.view());
  }

  /** The screen's part of a statistics poll. */
  /** `reports`: the statistics the poll's own pass read just now, when it ran. */
  async poll(pcs: Iterable<RTCPeerConnection>, regular: boolean, reports: readonly RTCStatsReport[] | null): Promise<boolean> {
    const now = performance.now();
    const announced = this.share.sender?.clamp.announced ?? '';
    await this.share.sender?.poll(now, regular);
    // A fresh announcement went out just now; the resend counts from it.
    if ((this.share.sender?.clamp.announced ?? '') !== announced) this.clampSentAt = now;
    else if (announced && now - this.clampSentAt >= CLAMP_RESEND_MS) {
      this.clampSentAt = now;
      this.share.разослатьЗажим();
    }
    if (this.чужойЗажим.expire(now)) this.refreshClamps();
    if (!regular || this.options.reconnecting()) return false;
    const inbound = videoInbound(reports ?? (await readReports(pcs)));
    const changed = this.viewing.guardShare(inbound, now);
    this.viewing.доложитьПриёмПоказа(inbound, now);
    const judged = this.viewing.ratePictures(inbound, now, typeof document !== 'undefined' && document.hidden);
    return changed || judged;
  }

  async close(): Promise<void> {
    this.restoreAddTransceiver();
    for (const entry of [...this.viewing.ожиданиеПоказа.keys()]) this.viewing.забытьОжиданиеПоказа(entry);
    if (this.share.sharing) await this.share.stopScreenShare().catch(() => undefined);
  }
}
