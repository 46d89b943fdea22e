// The page leg's hold on a regional room: who it is in the room, the proof that it sits in the
// granted room as the granted person, the revisions of its camera and screen publications, and the
// move off the room that first proves the capture stopped, so the call can rejoin elsewhere or end
// with its region.
import { ConnectionState, Track, type Room } from 'livekit-client';
import { SESSION_MOVED, type DropFacts, type MediaSource, type PageGrant, type RoomHandlers, type SessionIdentity, type SourcePublication } from '../../store/voice';

export const STOP_UNPROVEN = 'Не удалось подтвердить остановку предыдущего звука. Перезапустите приложение или закройте эту вкладку перед новым звонком.';
const STOP_LIMIT_MS = 8000;

export function sessionIdentityOf(room: Room): SessionIdentity | null {
  const participantSid = room.localParticipant.sid;
  return room.name && participantSid ? { room: room.name, participantSid } : null;
}

interface Possession extends SessionIdentity {
  actor: string;
  proof: string;
}

/** The page leg sits in the granted room as the granted person, or the call's session moved. */
function takePossession(room: Room, grant: PageGrant): Possession {
  const identity = sessionIdentityOf(room);
  if (!identity || identity.room !== grant.room || room.localParticipant.identity !== grant.actor) throw new Error(SESSION_MOVED);
  return { ...identity, actor: grant.actor, proof: grant.proof };
}

/** The possession still describes the room as it is now, for that actor (and identity when given). */
function stillHeld(possession: Possession | null, room: Room, actor: string, identity?: SessionIdentity): possession is Possession {
  const now = sessionIdentityOf(room);
  return (
    possession !== null &&
    now !== null &&
    possession.actor === actor &&
    room.localParticipant.identity === actor &&
    now.room === possession.room &&
    now.participantSid === possession.participantSid &&
    (identity === undefined || (identity.room === possession.room && identity.participantSid === possession.participantSid))
  );
}

const SOURCES: Record<MediaSource, Track.Source[]> = {
  camera: [Track.Source.Camera],
  screen: [Track.Source.ScreenShare, Track.Source.ScreenShareAudio],
};

/** Each source's revision moves on every publish, unpublish and close. */
class SourceRevisions {
  private readonly revisions: Record<MediaSource, number> = { camera: 0, screen: 0 };
  private closed = false;

  static sourceOf(source: Track.Source | undefined): MediaSource | null {
    if (source === Track.Source.Camera) return 'camera';
    if (source === Track.Source.ScreenShare || source === Track.Source.ScreenShareAudio) return 'screen';
    return null;
  }

  bump(source: MediaSource): void {
    this.revisions[source] += 1;
  }

  close(): void {
    this.closed = true;
    this.bump('camera');
    this.bump('screen');
  }

  publication(room: Room, source: MediaSource, live: boolean): SourcePublication | null {
    if (this.closed || room.state !== ConnectionState.Connected) return null;
    const trackSids = live ? liveTrackSids(room, source) : [];
    if (live && trackSids.length === 0) return null;
    return { revision: this.revisions[source], trackSids };
  }
}

function liveTrackSids(room: Room, source: MediaSource): string[] {
  const sids: string[] = [];
  for (const kind of SOURCES[source]) {
    const publication = room.localParticipant.getTrackPublication(kind);
    if (publication?.trackSid && publication.track?.mediaStreamTrack.readyState === 'live') sids.push(publication.trackSid);
  }
  return sids;
}

export interface RegionalHooks {
  room(): Room;
  handlers(): RoomHandlers;
  /** Established and not closed. */
  usable(): boolean;
  /** No microphone step is in flight and the microphone is published or the page only listens. */
  provable(): boolean;
  /** Shows the call reconnecting from scratch, before the room goes. */
  markReconnecting(): void;
  /** The connection's own close. */
  close(): Promise<void>;
  facts(reason: number | null): DropFacts;
  /** The page's own engine carries the sound (not the native engine, nor is it being raised). */
  pageEngine(): boolean;
}

/** The connection's regional side: its grant, its possession of the room, its sources and its one recovery. */
export class RegionalHold {
  private grant: PageGrant | null = null;
  private possession: Possession | null = null;
  private recovering = false;
  private readonly revisions = new SourceRevisions();

  constructor(private readonly hooks: RegionalHooks) {}

  granted(grant: PageGrant | null): void {
    this.grant = grant;
  }

  /** Right after the room connect it takes the possession; at the end of the connect it checks it is still so. */
  checkPossession(): void {
    const grant = this.grant;
    if (!grant) return;
    if (this.possession === null) this.possession = takePossession(this.hooks.room(), grant);
    else if (!stillHeld(this.possession, this.hooks.room(), grant.actor)) throw new Error(SESSION_MOVED);
  }

  forget(): void {
    this.possession = null;
  }

  close(): void {
    this.possession = null;
    this.revisions.close();
  }

  identity(): SessionIdentity | null {
    return sessionIdentityOf(this.hooks.room());
  }

  pageProof(actor: string): string | null {
    const room = this.hooks.room();
    return this.hooks.usable() && room.state === ConnectionState.Connected && stillHeld(this.possession, room, actor) ? this.possession.proof : null;
  }

  publication(source: MediaSource, live: boolean): SourcePublication | null {
    return this.hooks.usable() ? this.revisions.publication(this.hooks.room(), source, live) : null;
  }

  /** A camera or screen publication came or went; a new one is announced. */
  sourceMoved(kind: Track.Source | undefined, published: boolean): void {
    const source = SourceRevisions.sourceOf(kind);
    if (!source) return;
    this.revisions.bump(source);
    if (published) this.hooks.handlers().onSourcePublished(source);
  }

  /** The route notice's move: only for the actor and session this page leg holds. */
  requestRoute(actor: string, identity: SessionIdentity, withNext: boolean): boolean {
    if (!this.hooks.usable() || !stillHeld(this.possession, this.hooks.room(), actor, identity) || this.recovering) return false;
    return this.recover(null, !withNext);
  }

  /** A full reconnect or a drop of a regional call leaves the room instead; false when that is not for this call. */
  recover(reason: number | null, closesRegion = false): boolean {
    if (this.recovering || !this.hooks.usable() || !this.hooks.pageEngine() || this.possession === null) return false;
    this.recovering = true;
    const room = this.hooks.room();
    const tracks = [...room.localParticipant.trackPublications.values()].flatMap((publication) => (publication.track ? [publication.track.mediaStreamTrack] : []));
    recoverRegion({ ...this.hooks, tracks: () => tracks, room, facts: () => this.hooks.facts(reason) }, this.hooks.handlers(), closesRegion);
    return true;
  }
}

interface RecoveryHooks {
  provable(): boolean;
  tracks(): MediaStreamTrack[];
  markReconnecting(): void;
  close(): Promise<void>;
  room: Room;
  facts(): DropFacts;
}

/**
 * Leaves the regional room and proves the capture stopped: the store hears of the retirement at
 * once, and then, by the proof, of a closed region, a drop to rejoin from, or a refusal.
 */
function recoverRegion(hooks: RecoveryHooks, handlers: RoomHandlers, closesRegion: boolean): void {
  const tracks = hooks.tracks();
  const provable = hooks.provable();
  let begin: () => void = () => undefined;
  const started = new Promise<void>((resolve) => (begin = resolve));
  const stop = started.then(async () => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise<'late'>((resolve) => (timer = setTimeout(() => resolve('late'), STOP_LIMIT_MS)));
    const closing = hooks.close().then(
      () => 'closed' as const,
      () => 'failed' as const,
    );
    const outcome = await Promise.race([closing, late]).finally(() => clearTimeout(timer));
    if (outcome !== 'closed') {
      console.warn(`[голос] завершение предыдущего голоса: ${outcome === 'late' ? `не ответило за ${STOP_LIMIT_MS} мс` : 'закрытие упало'}`);
      return false;
    }
    return provable && hooks.room.state === ConnectionState.Disconnected && tracks.every((track) => track.readyState === 'ended');
  });
  handlers.onCaptureRetiring(stop);
  hooks.markReconnecting();
  // The facts are read as a full restart with the room still there; the close begins after.
  const facts = hooks.facts();
  begin();
  void stop.then((confirmed) => {
    if (!confirmed) handlers.onRecoveryRefused(STOP_UNPROVEN, true);
    else if (closesRegion) handlers.onRegionClosed();
    else handlers.onDropped(facts);
  });
}
