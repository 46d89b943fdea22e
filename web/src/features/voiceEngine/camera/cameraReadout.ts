// What the call's participant records say of a person's camera: whether it is on, and its picture
// as one stream per track, so that a record's picture stays the same object between updates.
import { Track, type Participant, type Room } from 'livekit-client';

export interface CameraReadout {
  camOn: boolean;
  cam: MediaStream | null;
}

export class CameraStreams {
  private readonly streams = new Map<string, MediaStream>();

  readout(participant: Participant): CameraReadout {
    const publication = participant.getTrackPublication(Track.Source.Camera);
    if (!publication || publication.isMuted) return { camOn: false, cam: null };
    const track = publication.track?.mediaStreamTrack;
    if (!track || track.readyState !== 'live') return { camOn: true, cam: null };
    let stream = this.streams.get(track.id);
    if (!stream) {
      stream = new MediaStream([track]);
      this.streams.set(track.id, stream);
    }
    return { camOn: true, cam: stream };
  }

  /** Lets go of the streams of tracks that left the room. */
  prune(room: Room): void {
    const live = new Set<string>();
    for (const participant of room.remoteParticipants.values()) {
      const id = participant.getTrackPublication(Track.Source.Camera)?.track?.mediaStreamTrack.id;
      if (id) live.add(id);
    }
    for (const id of this.streams.keys()) if (!live.has(id)) this.streams.delete(id);
  }
}
