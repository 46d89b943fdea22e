// What the call's participant records say of a person's screen share: the picture and its sound as
// the page receives them (from the person's page leg or their share leg "~v"), and why it stalls or
// cannot be received. The user's own share sent by the shell's leg is received like anyone's, so
// that the sharer sees what they share.
import { Track, type Participant, type Room } from 'livekit-client';
import { baseIdentity } from '../legIdentity';

export interface ShareReadout {
  sharingScreen: boolean;
  screen: MediaStream | null;
  screenAudio: string;
}

const NO_SHARE: ShareReadout = { sharingScreen: false, screen: null, screenAudio: 'none' };

/** Keeps one stream per received track, so that a record's picture stays the same object between updates. */
export class ShareStreams {
  private readonly streams = new Map<string, MediaStream>();

  private streamOf(track: MediaStreamTrack): MediaStream {
    let stream = this.streams.get(track.id);
    if (!stream) {
      stream = new MediaStream([track]);
      this.streams.set(track.id, stream);
    }
    return stream;
  }

  /** The share of a person among the given participants (their legs); streams of ended tracks are let go. */
  readout(legs: readonly (Participant | undefined)[]): ShareReadout {
    for (const leg of legs) {
      const video = leg?.getTrackPublication(Track.Source.ScreenShare);
      if (!video) continue;
      const sound = leg?.getTrackPublication(Track.Source.ScreenShareAudio);
      const track = video.track?.mediaStreamTrack;
      return { sharingScreen: true, screen: track && track.readyState === 'live' ? this.streamOf(track) : null, screenAudio: sound && !sound.isMuted ? 'live' : 'none' };
    }
    return NO_SHARE;
  }

  /** The user's own share: published by the page, or by the user's own share leg. */
  own(room: Room): ShareReadout {
    const local = room.localParticipant;
    return this.readout([local, room.remoteParticipants.get(`${baseIdentity(local.identity)}~v`)]);
  }

  /** Drops the streams of tracks that are no longer in the room. */
  prune(room: Room): void {
    const live = new Set<string>();
    for (const leg of [room.localParticipant, ...room.remoteParticipants.values()]) {
      const track = leg.getTrackPublication(Track.Source.ScreenShare)?.track?.mediaStreamTrack;
      if (track) live.add(track.id);
    }
    for (const id of this.streams.keys()) if (!live.has(id)) this.streams.delete(id);
  }
}

/** The room's id of a person's screen track, from their page leg or their share leg. */
export function screenTrackIdOf(room: Room, identity: string): string | null {
  for (const leg of [room.remoteParticipants.get(identity), room.remoteParticipants.get(`${identity}~v`)]) {
    const sid = leg?.getTrackPublication(Track.Source.ScreenShare)?.trackSid;
    if (sid) return sid;
  }
  return null;
}
