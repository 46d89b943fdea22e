// The viewer's side of remote shares: which are received at all and at which quality, whose share
// sound plays, the wait for a subscribed share's first picture, the picture watch with its stuck
// set, the VP8 request to an H.264 sharer and the receive ceiling told to native sharers.
import { Track, VideoQuality, type RemoteParticipant, type RemoteTrackPublication, type Room } from 'livekit-client';
import { baseIdentity } from '../legIdentity';
import { PictureWatch } from './pictureWatch';
import { newCeiling, ceilingStep, type CeilingState } from './receiveCeiling';
import type { ScreenQualityChoice } from './shareTypes';
import { pictureCaption, worstPicture, type PictureRates, type Verdict } from './pictureVerdict';
import { shareRefusalText, type ShareRefusal } from './viewingTexts';

const WAIT_MS = 10_000;
const RESUBSCRIBE_DELAY_MS = 150;


export interface ViewingRoom {
  room: Room;
  blocked(identity: string): boolean;
  reconnecting(): boolean;
  emit(): void;
}

/** One received screen stream's counters for the watch and the ceiling. */
export interface ScreenInbound {
  trackId: string;
  frames: number;
  bytes: number;
  packets: number;
  lost: number;
  codec: string | null;
  /** Totals in seconds: frozen, and spent decoding. */
  frozenS: number;
  decodeS: number;
  /** Frames that arrived. */
  arrived: number;
}

interface Waiting {
  публикация: RemoteTrackPublication;
  таймер: ReturnType<typeof setTimeout> | null;
  причина: ShareRefusal | null;
}

export class ScreenViewing {
  screenActive: string | null = null;
  screenPaused = false;
  своёПревьюСтоит = false;
  /** Whose share sound is heard: undefined = everyone's, null = nobody's. */
  слушаемПоказ: string | null | undefined = undefined;
  readonly screenQualities = new Map<string, ScreenQualityChoice>();
  узелПодНагрузкой = false;
  readonly ожиданиеПоказа = new Map<string, Waiting>();
  readonly watch = new PictureWatch();
  private readonly приёмПоказа = new Map<string, { с: CeilingState; наПроводе: number }>();
  /** The verdict on the worst received picture, and its signature. */
  видеоПриём: Verdict | null = null;
  private receiveCaption = '';
  private видеоПрошлое: { streams: ReadonlyMap<string, ScreenInbound>; t: number } | null = null;

  constructor(private readonly viewing: ViewingRoom) {}

  /** Identities whose share is stuck or failed to arrive. */
  get показСтоит(): ReadonlySet<string> {
    return this.watch.стоит;
  }

  private get localBase(): string {
    return baseIdentity(this.viewing.room.localParticipant.identity);
  }

  private *screenPublications(): Generator<[RemoteTrackPublication, RemoteParticipant]> {
    for (const participant of this.viewing.room.remoteParticipants.values()) {
      for (const publication of participant.trackPublications.values()) {
        if (publication.source === Track.Source.ScreenShare) yield [publication, participant];
      }
    }
  }

  setScreenActive(base: string | null): void {
    this.screenActive = base;
    this.applyAll();
  }

  setScreenPaused(paused: boolean): void {
    this.screenPaused = paused;
    this.applyAll();
  }

  setOwnScreenPreviewPaused(paused: boolean): void {
    this.своёПревьюСтоит = paused;
    this.applyAll();
  }

  private applyAll(): void {
    for (const [publication, participant] of this.screenPublications()) this.applyScreenPaused(publication, participant);
    this.viewing.emit();
  }

  applyScreenPaused(publication: RemoteTrackPublication, participant: RemoteParticipant): void {
    if (publication.source !== Track.Source.ScreenShare || participant.getTrackPublication(Track.Source.ScreenShare) !== publication) return;
    const base = baseIdentity(participant.identity);
    const ownLeg = base === this.localBase;
    const enabled = !this.viewing.blocked(base) && !this.screenPaused && (this.screenActive === null || this.screenActive === base) && !(ownLeg && this.своёПревьюСтоит);
    publication.setEnabled(enabled);
    this.ждатьДорожкуПоказа(participant, publication);
  }

  setScreenAudioFocus(identity: string | null): void {
    this.слушаемПоказ = identity;
    for (const participant of this.viewing.room.remoteParticipants.values()) {
      const sound = participant.getTrackPublication(Track.Source.ScreenShareAudio);
      sound?.setEnabled(this.слышенПоказ(baseIdentity(participant.identity)));
    }
  }

  слышенПоказ(identity: string): boolean {
    if (this.слушаемПоказ === undefined) return true;
    return this.слушаемПоказ !== null && this.слушаемПоказ === baseIdentity(identity);
  }

  setScreenQuality(identity: string, quality: ScreenQualityChoice): void {
    this.screenQualities.set(baseIdentity(identity), quality);
    this.applyScreenQuality(identity);
  }

  задатьНагрузкуУзла(heavy: boolean): void {
    this.узелПодНагрузкой = heavy;
    for (const [, participant] of this.screenPublications()) this.applyScreenQuality(participant.identity);
  }

  /** The sharer's screen publication: LOW under node load or when chosen, else HIGH. */
  applyScreenQuality(identity: string): void {
    const base = baseIdentity(identity);
    const low = this.узелПодНагрузкой || this.screenQualities.get(base) === 'low';
    for (const [publication, participant] of this.screenPublications()) {
      if (baseIdentity(participant.identity) === base) publication.setVideoQuality(low ? VideoQuality.LOW : VideoQuality.HIGH);
    }
  }

  // ——— waiting for a share's picture

  ждатьДорожкуПоказа(participant: RemoteParticipant, publication: RemoteTrackPublication): void {
    if (this.viewing.reconnecting() || publication.track || publication.isMuted || !publication.isDesired || !publication.isEnabled) return;
    const existing = this.ожиданиеПоказа.get(participant.identity);
    if (existing?.публикация === publication && existing.таймер) return;
    this.armWait(participant, publication);
  }

  private armWait(participant: RemoteParticipant, publication: RemoteTrackPublication): void {
    const identity = participant.identity;
    const entry: Waiting = { публикация: publication, таймер: null, причина: null };
    entry.таймер = setTimeout(() => {
      entry.таймер = null;
      if (this.ожиданиеПоказа.get(identity) !== entry) return;
      if (participant.getTrackPublication(Track.Source.ScreenShare) !== publication || publication.track) {
        this.ожиданиеПоказа.delete(identity);
        return;
      }
      if (this.viewing.reconnecting()) {
        this.armWait(participant, publication);
        return;
      }
      this.отказПриёмаПоказа(participant, publication, 'срок');
    }, WAIT_MS);
    this.ожиданиеПоказа.set(identity, entry);
  }

  забытьОжиданиеПоказа(identity: string): void {
    const entry = this.ожиданиеПоказа.get(identity);
    if (entry?.таймер) clearTimeout(entry.таймер);
    this.ожиданиеПоказа.delete(identity);
  }

  отказПриёмаПоказа(participant: RemoteParticipant, publication: RemoteTrackPublication, reason: ShareRefusal): void {
    const identity = participant.identity;
    let entry = this.ожиданиеПоказа.get(identity);
    if (!entry) {
      entry = { публикация: publication, таймер: null, причина: null };
      this.ожиданиеПоказа.set(identity, entry);
    }
    entry.причина ??= reason;
    if (entry.таймер) clearTimeout(entry.таймер);
    entry.таймер = null;
    this.watch.стоит.add(identity);
    if (reason === 'кодек') this.попроситьVp8(identity, true);
    this.viewing.emit();
  }

  /** The text the viewer is shown for a share that did not come, or null. */
  shareRefusalOf(identity: string): string | null {
    const reason = this.ожиданиеПоказа.get(identity)?.причина;
    return reason ? shareRefusalText(reason) : null;
  }

  // ——— the picture watch

  /** One poll over the received screens; answers whether the stuck set changed. */
  guardShare(inbound: ReadonlyMap<string, ScreenInbound>, now: number): boolean {
    let changed = false;
    const seen = new Set<string>();
    for (const [publication, participant] of this.screenPublications()) {
      if (publication.isMuted) continue;
      const identity = participant.identity;
      seen.add(identity);
      if (!publication.isEnabled || !publication.isDesired || this.viewing.reconnecting() || !publication.track) {
        changed = this.watch.rest(identity, now) || changed;
        continue;
      }
      const stream = inbound.get(publication.track.mediaStreamTrack.id);
      if (!stream) {
        changed = this.watch.rest(identity, now) || changed;
        continue;
      }
      const paused = (publication as RemoteTrackPublication & { isPausedByServer?: boolean }).isPausedByServer === true;
      const action = this.watch.observe(identity, { track: stream.trackId, frames: stream.frames, data: stream.bytes || stream.packets, pausedByServer: paused }, now);
      if (action.вид === 'ожила') {
        console.info(`[показ] картинка от ${identity} ожила (лечений ${action.лечений})`);
        changed = true;
      } else if (action.вид === 'встала') {
        console.warn(`[показ] картинка от ${identity} встала: данных +${action.данных} за опрос, кадров 0 — кнопка у зрителя · ${stream.codec ?? '?'}`);
        this.попроситьVp8(identity, false, stream.codec);
        changed = true;
      } else if (action.вид === 'лечить') {
        console.info(`[показ] лечу показ от ${identity}: ${action.resubscribe ? 'переподписка' : 'приём выкл/вкл'}, попытка ${action.попытка}, ${action.данных > 0 ? `данных +${action.данных}` : 'тишина'}`);
        this.healShare(participant, publication, action.resubscribe);
      }
    }
    for (const identity of [...this.watch.records.keys()]) if (!seen.has(identity)) changed = this.watch.forget(identity) || changed;
    return changed;
  }

  private healShare(participant: RemoteParticipant, publication: RemoteTrackPublication, resubscribe: boolean): void {
    if (resubscribe) publication.setSubscribed(false);
    else publication.setEnabled(false);
    setTimeout(() => {
      if (resubscribe) publication.setSubscribed(true);
      this.applyScreenPaused(publication, participant);
    }, RESUBSCRIBE_DELAY_MS);
  }

  /** The viewer's reconnect button. */
  переподключитьПоказ(identity: string): void {
    console.info(`[показ] зритель просит переподключить показ от ${identity}`);
    this.watch.reset(identity, performance.now());
    this.попроситьVp8(identity, true);
    this.забытьОжиданиеПоказа(identity);
    this.watch.стоит.delete(identity);
    const participant = [...this.viewing.room.remoteParticipants.values()].find((candidate) => candidate.identity === identity);
    const publication = participant?.getTrackPublication(Track.Source.ScreenShare);
    if (participant && publication) {
      publication.setSubscribed(false);
      setTimeout(() => {
        publication.setSubscribed(true);
        this.applyScreenPaused(publication, participant);
      }, RESUBSCRIBE_DELAY_MS);
    }
    this.viewing.emit();
  }

  /** Asks an H.264 sharer (unless forced) to move to VP8 with "vp8" on "shareKey". */
  попроситьVp8(identity: string, force: boolean, codec?: string | null): void {
    const local = this.viewing.room.localParticipant;
    if (!force && !/h264/i.test(codec ?? '')) return;
    if (local.permissions?.canPublishData === false || this.screenPaused) return;
    const base = baseIdentity(identity);
    if (this.viewing.blocked(base) || (this.screenActive !== null && this.screenActive !== base)) return;
    console.info(`[показ] опорные кадры H.264 от ${identity} не доходят — прошу перейти на VP8`);
    local.publishData(new TextEncoder().encode('vp8'), { reliable: true, topic: 'shareKey', destinationIdentities: [base] }).catch(() => console.warn(`[показ] просьба о VP8 к ${identity} не ушла`));
  }

  // ——— the verdict on the worst received picture

  /** One poll over every enabled remote video; answers whether the verdict changed. */
  ratePictures(inbound: ReadonlyMap<string, ScreenInbound>, now: number, hidden: boolean): boolean {
    const previous = this.видеоПрошлое;
    this.видеоПрошлое = hidden || this.screenPaused ? null : { streams: inbound, t: now };
    if (!previous || hidden || this.screenPaused) return false;
    const seconds = (now - previous.t) / 1000;
    if (!(seconds > 0)) return false;
    const all: PictureRates[] = [];
    for (const participant of this.viewing.room.remoteParticipants.values()) {
      for (const publication of participant.trackPublications.values()) {
        const video = publication.source === Track.Source.ScreenShare || publication.source === Track.Source.Camera;
        if (!video || !publication.isEnabled || !publication.track) continue;
        const id = publication.track.mediaStreamTrack.id;
        const current = inbound.get(id);
        const before = previous.streams.get(id);
        if (!current || !before) continue;
        const delta = (pick: (stream: ScreenInbound) => number) => (pick(current) >= pick(before) ? pick(current) - pick(before) : null);
        const lost = delta((stream) => stream.lost);
        const received = delta((stream) => stream.packets);
        const frames = delta((stream) => stream.frames);
        const decode = delta((stream) => stream.decodeS);
        const arrived = delta((stream) => stream.arrived);
        all.push({
          who: participant.name || participant.identity,
          screen: publication.source === Track.Source.ScreenShare,
          freeze: (delta((stream) => stream.frozenS) ?? 0) / seconds,
          loss: lost !== null && received !== null && lost + received > 0 ? lost / (lost + received) : null,
          decodeMs: decode !== null && frames ? (decode / frames) * 1000 : null,
          fps: arrived === null ? null : arrived / seconds,
        });
      }
    }
    const worst = worstPicture(all);
    const signature = pictureCaption(worst);
    if (signature === this.receiveCaption) return false;
    this.receiveCaption = signature;
    this.видеоПриём = worst?.verdict ?? null;
    return true;
  }

  // ——— the receive ceiling of native sharers

  доложитьПриёмПоказа(inbound: ReadonlyMap<string, ScreenInbound>, now: number): void {
    const local = this.viewing.room.localParticipant;
    if (local.permissions?.canPublishData === false) return;
    const present = new Set<string>();
    for (const [publication, participant] of this.screenPublications()) {
      const identity = participant.identity;
      if (!identity.endsWith('~v') || baseIdentity(identity) === this.localBase || publication.isMuted) continue;
      present.add(identity);
      let record = this.приёмПоказа.get(identity);
      if (!record) {
        record = { с: newCeiling(), наПроводе: 0 };
        this.приёмПоказа.set(identity, record);
      }
      const stream = publication.isEnabled && publication.isDesired && publication.track ? inbound.get(publication.track.mediaStreamTrack.id) : undefined;
      const value = ceilingStep(record.с, stream ? { received: stream.packets, lost: stream.lost, bytes: stream.bytes, t: now } : null);
      if (value === 0 && record.наПроводе === 0) continue;
      record.наПроводе = value;
      local.publishData(new TextEncoder().encode(String(value)), { reliable: true, topic: 'shareRx', destinationIdentities: [identity] }).catch(() => console.warn('[показ] слово о приёме ноге показа не ушло'));
    }
    for (const identity of [...this.приёмПоказа.keys()]) if (!present.has(identity)) this.приёмПоказа.delete(identity);
  }
}
