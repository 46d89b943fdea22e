// The media room's events, each handed to the part of the call it concerns: the others' sound to the
// players and meters, the native engine's peers, the heals, the reconnects and the room's end.
import {
  DisconnectReason,
  type Participant as RoomParticipant,
  type RemoteParticipant,
  type RemoteTrack,
  type RemoteTrackPublication,
  type Room,
  RoomEvent,
  Track,
  type TrackPublication,
} from 'livekit-client';
import type { RoomGate, RoomHandlers } from '../../store/voice';
import type { CallMeter } from './callMeter';
import { callDiag } from './diagnostics/pageHooks';
import type { LevelMeters } from './levelMeters';
import { baseIdentity } from './legIdentity';
import type { MicProcessing } from './micProcessing';
import type { MicSender } from './micSender';
import type { AudioLegGrant } from './native/audioLegGrant';
import type { NativeLeg } from './native/nativeLeg';
import type { RegionalHold } from './regionalSession';
import type { RemoteAudioHealing } from './remoteAudioHealing';
import type { RemoteMics } from './remoteMics';

/** What the room's events reach of the call. */
export interface RoomEventFace {
  readonly native: Pick<NativeLeg, 'carries' | 'нативСверитьСобеседников' | 'нативГромкостиДля' | 'startRegionalRecovery' | 'regionalRecoveryRunning' | 'finishRegionalRecovery'>;
  readonly meters: Pick<LevelMeters, 'attach' | 'detach'>;
  readonly mics: Pick<RemoteMics, 'attach' | 'detach'>;
  readonly healing: Pick<RemoteAudioHealing, 'minimizePlayout' | 'scheduleHeal' | 'forget' | 'deferRemoteMicMute' | 'cancelRemoteMuteTail' | 'cancelRemoteMuteTails' | 'forceResubscribeRemoteAudio'>;
  readonly meter: Pick<CallMeter, 'lastPollAt' | 'measure' | 'restarting'>;
  readonly regional: Pick<RegionalHold, 'recover' | 'sourceMoved'>;
  readonly processing: Pick<MicProcessing, 'senderFollowsSlot'>;
  readonly audioLegGrant: Pick<AudioLegGrant, 'abort'>;
  readonly handlers: Pick<RoomHandlers, 'onMicError'>;
  readonly lastGate: RoomGate;
  readonly mic: Pick<MicSender, 'rawMic'>;
  audioBlocked: boolean;
  reconnecting: boolean;
  полныйРестарт: boolean;
  emit(): void;
  applyMic(deliberateMute: boolean, gateOpen: boolean): Promise<void>;
  permissionsChanged(): Promise<void>;
  disconnected(reason: DisconnectReason | undefined): void;
}

export function wireRoomEvents(room: Room, face: RoomEventFace): void {
  wireOthers(room, face);
  wireReconnects(room, face);
  wireOwnSide(room, face);
}

/** The others in the room: their sound to the players and meters, the native engine's peers, the heals. */
function wireOthers(room: Room, face: RoomEventFace): void {
  room
    .on(RoomEvent.TrackSubscribed, (track: RemoteTrack, _publication: RemoteTrackPublication, participant: RemoteParticipant) => {
      if (track.kind !== Track.Kind.Audio) return;
      // Our own other legs are never played here.
      if (baseIdentity(participant.identity) === baseIdentity(room.localParticipant.identity)) {
        _publication.setSubscribed(false);
        return;
      }
      // The native engine plays everyone while it carries the sound.
      if (face.native.carries()) {
        _publication.setSubscribed(false);
        return;
      }
      // Screen sound is never the person's microphone: in its place it would silence their voice.
      if (_publication.source === Track.Source.ScreenShareAudio) return;
      face.meters.attach(participant.identity, track.mediaStreamTrack);
      void face.mics.attach(participant.identity, track.mediaStreamTrack).then(() => {
        face.healing.minimizePlayout();
        face.emit();
      });
    })
    .on(RoomEvent.TrackUnsubscribed, (track: RemoteTrack, _publication: RemoteTrackPublication, participant: RemoteParticipant) => {
      if (track.kind === Track.Kind.Audio && _publication.source !== Track.Source.ScreenShareAudio) {
        face.mics.detach(participant.identity);
        face.meters.detach(participant.identity);
      }
      face.emit();
    })
    .on(RoomEvent.ParticipantConnected, (participant: RemoteParticipant) => {
      face.emit();
      face.healing.scheduleHeal(800);
      face.native.нативСверитьСобеседников();
      face.native.нативГромкостиДля(participant.identity);
    })
    .on(RoomEvent.TrackPublished, (publication: RemoteTrackPublication, participant: RemoteParticipant) => {
      if (publication.kind !== Track.Kind.Audio || !face.native.carries()) return;
      publication.setSubscribed(false);
      face.native.нативГромкостиДля(participant.identity);
    })
    .on(RoomEvent.ParticipantAttributesChanged, () => face.native.нативСверитьСобеседников())
    .on(RoomEvent.ParticipantDisconnected, (participant: RemoteParticipant) => {
      face.mics.detach(participant.identity);
      face.meters.detach(participant.identity);
      face.healing.forget(participant.identity);
      face.emit();
    })
    .on(RoomEvent.AudioPlaybackStatusChanged, () => {
      face.audioBlocked = !room.canPlaybackAudio;
      face.emit();
    })
    .on(RoomEvent.ActiveSpeakersChanged, () => face.emit())
    .on(RoomEvent.TrackMuted, (publication: TrackPublication, participant: RoomParticipant) => {
      if (participant === room.localParticipant && publication.source === Track.Source.Microphone && !face.lastGate.deliberateMute && face.mic.rawMic()?.readyState === 'ended') {
        face.handlers.onMicError('Микрофон пропал — вас не слышно', true, 'lost');
      }
      if (participant !== room.localParticipant) face.healing.deferRemoteMicMute(participant as RemoteParticipant, publication as RemoteTrackPublication);
      face.emit();
    })
    .on(RoomEvent.TrackUnmuted, (_publication: TrackPublication, participant: RoomParticipant) => {
      face.healing.cancelRemoteMuteTail(participant.identity, false);
      face.emit();
    })
    .on(RoomEvent.TrackUnpublished, (_publication: RemoteTrackPublication, participant: RemoteParticipant) => {
      face.healing.cancelRemoteMuteTail(participant.identity, true);
      face.emit();
    });
}

/** The connection's quality and its reconnects. */
function wireReconnects(room: Room, face: RoomEventFace): void {
  room
    .on(RoomEvent.ConnectionQualityChanged, () => {
      if (performance.now() - face.meter.lastPollAt > 1000) void face.meter.measure();
      face.emit();
    })
    .on(RoomEvent.Reconnecting, () => {
      callDiag.переподключение('full');
      face.reconnecting = true;
      face.полныйРестарт = true;
      face.meter.restarting();
      face.healing.cancelRemoteMuteTails();
      face.audioLegGrant.abort();
      // A regional call leaves the room and rejoins on a fresh grant instead.
      if (face.regional.recover(null)) return;
      face.native.startRegionalRecovery();
      face.emit();
    })
    .on(RoomEvent.SignalReconnecting, () => {
      callDiag.переподключение('signal');
      face.reconnecting = true;
      face.полныйРестарт = false;
      face.healing.cancelRemoteMuteTails();
      face.emit();
    })
    .on(RoomEvent.Reconnected, () => {
      // The page leg is back, but the call rejoins on a fresh grant once the native stop is proven.
      if (face.native.regionalRecoveryRunning()) {
        void face.native.finishRegionalRecovery(null);
        return;
      }
      face.reconnecting = false;
      face.healing.minimizePlayout();
      void face.applyMic(face.lastGate.deliberateMute, face.lastGate.gateOpen);
      if (!face.полныйРестарт) face.healing.forceResubscribeRemoteAudio();
      for (const ms of [1500, 4000]) face.healing.scheduleHeal(ms);
      face.emit();
    });
}

/** Our own publications, the grant's changes and the room's end. */
function wireOwnSide(room: Room, face: RoomEventFace): void {
  room
    .on(RoomEvent.LocalTrackPublished, (publication: TrackPublication) => {
      // The revision moves first, so the flag's announcement already names the new publication.
      face.regional.sourceMoved(publication.source, true);
      if (publication.source === Track.Source.Microphone) void face.processing.senderFollowsSlot();
      face.emit();
    })
    .on(RoomEvent.LocalTrackUnpublished, (publication: TrackPublication) => {
      face.regional.sourceMoved(publication.source, false);
      face.emit();
    })
    .on(RoomEvent.ParticipantPermissionsChanged, () => void face.permissionsChanged())
    .on(RoomEvent.Disconnected, (reason?: DisconnectReason) => face.disconnected(reason));
}
