// The call's people as the store shows them: one record a person, whichever legs they are in the
// room with, speaking, muted, sharing and their camera as the legs together say.
import { type Participant as RoomParticipant, type RemoteParticipant, type Room, Track } from 'livekit-client';
import type { RoomGate, RoomUpdate } from '../../store/voice';
import { CameraStreams } from './camera/cameraReadout';
import type { CameraSide } from './camera/cameraSide';
import type { LevelMeters } from './levelMeters';
import { baseIdentity } from './legIdentity';
import type { NativeLeg } from './native/nativeLeg';
import type { RemoteMics } from './remoteMics';
import type { ScreenSide } from './screen/screenSide';
import { ShareStreams } from './screen/shareReadouts';

export interface ParticipantListHost {
  readonly room: Room;
  readonly meters: Pick<LevelMeters, 'isSpeaking'>;
  readonly native: Pick<NativeLeg, 'localSpeaking' | 'carries' | 'speaking'>;
  readonly lastGate: RoomGate;
  readonly camera: Pick<CameraSide, 'ownStream'>;
  readonly screen: Pick<ScreenSide, 'viewing' | 'чужойЗажим'>;
  readonly volumes: ReadonlyMap<string, number>;
  readonly mics: Pick<RemoteMics, 'volumeBlocked'>;
}

export class ParticipantList {
  private readonly shares = new ShareStreams();
  private readonly cameras = new CameraStreams();

  constructor(private readonly host: ParticipantListHost) {}

  records(): RoomUpdate['participants'] {
    const local = this.host.room.localParticipant;
    const micMuted = (participant: RoomParticipant) => {
      const publication = participant.getTrackPublication(Track.Source.Microphone);
      return !publication || publication.isMuted;
    };
    this.shares.prune(this.host.room);
    this.cameras.prune(this.host.room);
    const own = this.shares.own(this.host.room);
    const list: RoomUpdate['participants'] = [
      { identity: baseIdentity(local.identity), speaking: local.isSpeaking || this.host.meters.isSpeaking(local.identity) || this.host.native.localSpeaking(), muted: this.host.lastGate.deliberateMute || (!this.host.native.carries() && micMuted(local)), ...own, sharingScreen: own.sharingScreen || local.isScreenShareEnabled, camOn: local.isCameraEnabled, cam: this.host.camera.ownStream(), volume: 1, volumeBlocked: null, isLocal: true },
    ];
    const stalled = this.host.screen.viewing.показСтоит;
    const pinches = this.host.screen.чужойЗажим.view();
    for (const participant of this.host.room.remoteParticipants.values()) {
      if (/~[av]$/.test(participant.identity)) continue;
      const base = baseIdentity(participant.identity);
      const share = this.shares.readout([participant, this.host.room.remoteParticipants.get(`${base}~v`)]);
      list.push({
        identity: base,
        speaking: participant.isSpeaking || this.host.meters.isSpeaking(participant.identity) || this.audioLegSpeaking(base) || this.host.native.speaking(`${base}~a`),
        muted: micMuted(this.micCarrier(participant)),
        ...share,
        ...(share.sharingScreen ? { показСтоит: stalled.has(base), показНеПолучен: this.host.screen.viewing.shareRefusalOf(base), sharePinch: pinches.get(base) ?? null } : {}),
        ...this.cameras.readout(participant),
        volume: this.host.volumes.get(base) ?? 1,
        volumeBlocked: this.host.mics.volumeBlocked(participant.identity),
        isLocal: false,
      });
    }
    return list;
  }

  /** Whose microphone is the person's: the page leg's when it publishes one, else the audio leg's ("~a") when that is in the room. */
  private micCarrier(participant: RemoteParticipant): RemoteParticipant {
    if (participant.getTrackPublication(Track.Source.Microphone)) return participant;
    return this.host.room.remoteParticipants.get(`${baseIdentity(participant.identity)}~a`) ?? participant;
  }

  /** The person's audio leg ("~a") speaks by the meter or by the SDK. */
  private audioLegSpeaking(base: string): boolean {
    const leg = `${base}~a`;
    return this.host.meters.isSpeaking(leg) || this.host.room.remoteParticipants.get(leg)?.isSpeaking === true;
  }
}
