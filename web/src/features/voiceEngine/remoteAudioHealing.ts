// Keeps the other participants' sound coming: the healing pass over every received audio
// publication, re-subscription after a resumed signal link, the heals the statistics poll asks for,
// the playout delay targets, the lateness watch and the tails of remote mutes.
import { type RemoteParticipant, type RemoteTrackPublication, type Room, Track } from 'livekit-client';
import { legOf } from '../../shared/wire/voice';
import type { Receive } from './callStats';
import { callDiag } from './diagnostics/pageHooks';
import { DeadHeals } from './deadHeals';
import { freshestSource, LatenessWatch } from './deliveryLateness';
import { PlayoutTargets } from './playoutTargets';
import { type MicReceive, ReceiveHeals } from './receiveHeals';
import type { RemoteMics } from './remoteMics';
import { RemoteMuteTails } from './remoteMuteTails';
import { guarded, type Resubscribable, Resubscriber } from './resubscriber';

const REMEASURE_AFTER_MS = 1000;

export interface HealingDeps {
  room: Room;
  mics: RemoteMics;
  /** The person's gain: 0 when deafened or blocked. */
  gainOf(identity: string): number;
  /** The call is established, open and not reconnecting. */
  steady(): boolean;
  /** Reads the call's statistics now (the RTT and the receive figures). */
  measureNow(): void;
}

interface MicReceiver {
  identity: string;
  publication: RemoteTrackPublication;
  media: MediaStreamTrack;
  receiver: RTCRtpReceiver | undefined;
}

type PlayoutReceiver = RTCRtpReceiver & { playoutDelayHint?: number };

const personOf = (identity: string): string => legOf(identity).base;

const RESUBSCRIBED_SOURCES = new Set<Track.Source>([Track.Source.Microphone, Track.Source.ScreenShareAudio]);

export class RemoteAudioHealing {
  private readonly tails = new RemoteMuteTails();
  private readonly dead = new DeadHeals();
  private readonly heals = new ReceiveHeals(() => callDiag.сбросЗавала());
  private readonly playout = new PlayoutTargets();
  private readonly lateness = new LatenessWatch();
  private readonly resubscriber: Resubscriber;
  private readonly previousPackets = new Map<string, number>();

  constructor(private readonly deps: HealingDeps) {
    this.resubscriber = new Resubscriber((publication) => this.deliver(publication as RemoteTrackPublication));
  }

  /** Revives what does not play: routes not ready, unsubscribed publications, dead tracks. */
  healRemoteAudio(): void {
    const { mics } = this.deps;
    mics.applyAll();
    const now = performance.now();
    const present = new Set<string>();
    for (const participant of this.others()) {
      for (const publication of participant.audioTrackPublications.values()) {
        present.add(publication.trackSid);
        if (this.resubscriber.resubscribing(publication.trackSid)) continue;
        if (!publication.isSubscribed) {
          guarded(() => publication.setSubscribed(true));
          continue;
        }
        const mic = publication.source === Track.Source.Microphone;
        if (mic) mics.heal(participant.identity);
        const media = publication.track?.mediaStreamTrack;
        const dead = !media || media.readyState === 'ended' || (mic && !mics.element(participant.identity)?.isConnected);
        if (dead && this.dead.due(publication.trackSid, now)) {
          this.tails.cancel(participant.identity, true);
          this.resubscriber.resubscribe(publication);
        }
      }
    }
    this.dead.keepOnly(present);
  }

  scheduleHeal(ms: number): void {
    this.resubscriber.later(ms, () => this.healRemoteAudio());
  }

  /** After a resumed signal link every received microphone and screen sound starts afresh. */
  forceResubscribeRemoteAudio(): void {
    const publications = this.others().flatMap((participant) => [...participant.audioTrackPublications.values()].filter((publication) => RESUBSCRIBED_SOURCES.has(publication.source)));
    this.resubscribeInWaves(publications);
  }

  resubscribeInWaves(publications: readonly RemoteTrackPublication[]): void {
    for (const publication of publications) {
      const owner = this.ownerOf(publication);
      if (owner) this.tails.cancel(owner, true);
    }
    this.resubscriber.inWaves(publications);
  }

  /** Rebuilds the receive of everyone who is talking; answers how many microphones that was. */
  resetJitterBuffers(): number {
    const now = performance.now();
    const talking = this.micReceivers().filter(({ publication }) => publication.isSubscribed && !publication.isMuted);
    for (const { identity } of talking) this.heals.markHealed(identity, now);
    this.resubscribeInWaves(talking.map(({ publication }) => publication));
    return talking.length;
  }

  healStagnant(identity: string): void {
    const publication = this.micReceivers().find((mic) => mic.identity === identity)?.publication;
    if (!publication) return;
    this.tails.cancel(identity, true);
    this.resubscriber.resubscribe(publication);
  }

  /** Every microphone receiver at its person's remembered target (20 ms unless losses raised it). */
  minimizePlayout(): void {
    for (const { identity, receiver } of this.micReceivers()) if (receiver) this.applyPlayout(receiver, this.playout.remembered(identity));
  }

  applyPlayout(receiver: RTCRtpReceiver, seconds: number): void {
    guarded(() => {
      receiver.jitterBufferTarget = Math.round(seconds * 1000);
    });
    guarded(() => {
      (receiver as PlayoutReceiver).playoutDelayHint = seconds;
    });
  }

  /** One statistics poll's receive figures: the stall, jitter and buffer heals and the playout targets. */
  observeReceives(receives: readonly Receive[]): void {
    if (!this.deps.steady()) return;
    const byTrack = new Map<string, Receive[]>();
    for (const receive of receives) byTrack.set(receive.trackId, [...(byTrack.get(receive.trackId) ?? []), receive]);
    const observed: MicReceive[] = [];
    const receivers = new Set<string>();
    for (const mic of this.micReceivers()) {
      const streams = byTrack.get(mic.media.id);
      if (!streams) continue;
      receivers.add(mic.media.id);
      const keys = streams.map((stream) => stream.stream);
      const broken = streams.some((stream) => stream.packets < (this.previousPackets.get(stream.stream) ?? 0));
      const loweringAllowed = new Set(keys).size === keys.length && (streams.length === 1 || !broken);
      const target = this.playout.next(mic.media.id, mic.identity, { loss: largest(streams, 'loss'), concealment: largest(streams, 'concealment'), loweringAllowed });
      if (target !== null && mic.receiver) this.applyPlayout(mic.receiver, target);
      const jitterMs = largest(streams, 'jitterMs');
      observed.push({
        identity: mic.identity,
        sid: mic.publication.trackSid,
        receiver: mic.media.id,
        packets: streams.reduce((sum, stream) => sum + stream.packets, 0),
        source: [...keys].sort().join(' '),
        live: !mic.publication.isMuted && mic.publication.isEnabled,
        jitterS: jitterMs === null ? null : jitterMs / 1000,
        bufferMs: largest(streams, 'bufferMs'),
      });
    }
    this.previousPackets.clear();
    for (const receive of receives) this.previousPackets.set(receive.stream, receive.packets);
    this.playout.keepOnly(receivers);
    for (const identity of this.heals.observe(observed, performance.now())) this.healStagnant(identity);
  }

  /** Measures the call at once (and a second later) when a microphone's audio arrives ever later. */
  сторожЗавала(): void {
    if (!this.deps.steady()) return;
    let suspect = false;
    const receivers = new Set<string>();
    for (const { media, receiver } of this.micReceivers()) {
      if (!receiver) continue;
      receivers.add(media.id);
      let sources: RTCRtpSynchronizationSource[] = [];
      guarded(() => {
        sources = receiver.getSynchronizationSources();
      });
      const newest = sources.reduce((a, b) => Math.max(a, b.timestamp), -Infinity);
      if (this.lateness.observe(media.id, freshestSource(sources, clockFor(newest)))) suspect = true;
    }
    this.lateness.keepOnly(receivers);
    if (!this.lateness.shouldMeasure(suspect, performance.now())) return;
    this.deps.measureNow();
    this.resubscriber.later(REMEASURE_AFTER_MS, () => this.deps.measureNow());
  }

  /** A remote microphone turned muted: the end of the word still plays. */
  deferRemoteMicMute(participant: RemoteParticipant, publication: RemoteTrackPublication): void {
    const { mics } = this.deps;
    const identity = participant.identity;
    if (!this.deps.steady() || publication.source !== Track.Source.Microphone || this.isOwnLeg(identity)) return;
    if (!publication.isSubscribed || !publication.isEnabled || this.resubscriber.resubscribing(publication.trackSid)) return;
    const media = publication.track?.mediaStreamTrack;
    if (!media || media.readyState !== 'live' || media.enabled) return;
    if (mics.track(identity) !== media || !mics.routeReady(identity) || this.deps.gainOf(identity) <= 0) return;
    this.tails.defer(identity, media, () => publication.isMuted && publication.track?.mediaStreamTrack === media);
  }

  cancelRemoteMuteTail(identity: string, disable: boolean): void {
    this.tails.cancel(identity, disable);
  }

  /** Ends the tails of one person's legs, or of everyone. */
  cancelRemoteMuteTails(base?: string): void {
    this.tails.cancelAll(base === undefined ? undefined : (identity) => personOf(identity) === base);
  }

  /** A participant who left takes their bookkeeping along. */
  forget(identity: string): void {
    this.tails.cancel(identity, true);
    this.heals.forget(identity);
  }

  close(): void {
    this.tails.cancelAll();
    this.resubscriber.clear();
  }

  private deliver(publication: RemoteTrackPublication): void {
    const owner = this.ownerOf(publication);
    if (owner !== null) publication.setEnabled(this.deps.gainOf(owner) > 0);
  }

  private isOwnLeg(identity: string): boolean {
    return personOf(identity) === personOf(this.deps.room.localParticipant.identity);
  }

  private others(): RemoteParticipant[] {
    return [...this.deps.room.remoteParticipants.values()].filter((participant) => !this.isOwnLeg(participant.identity));
  }

  private ownerOf(publication: Resubscribable): string | null {
    return this.others().find((participant) => participant.audioTrackPublications.has(publication.trackSid))?.identity ?? null;
  }

  private micReceivers(): MicReceiver[] {
    const list: MicReceiver[] = [];
    for (const participant of this.others()) {
      const publication = participant.getTrackPublication(Track.Source.Microphone) as RemoteTrackPublication | undefined;
      const track = publication?.track;
      if (!publication || !track || track.kind !== Track.Kind.Audio) continue;
      list.push({ identity: participant.identity, publication, media: track.mediaStreamTrack, receiver: track.receiver });
    }
    return list;
  }
}

const largest = (streams: readonly Receive[], field: 'loss' | 'concealment' | 'jitterMs' | 'bufferMs'): number | null =>
  streams.reduce<number | null>((most, stream) => (stream[field] === null ? most : Math.max(most ?? -Infinity, stream[field] as number)), null);

/** Browsers stamp synchronisation sources on the wall clock or on the page's own; read on the same one. */
const clockFor = (timestamp: number): number => (timestamp > 1e11 ? Date.now() : performance.now());
