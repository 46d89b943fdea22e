// Rooms and their participants: who publishes what, who hears whom, and what the room measures.
// Audio is really received, decoded and measured; a client's audio and video are forwarded packet by
// packet to every subscriber that takes them, and the room's own voices are encoded once for theirs.
import { randomBytes } from 'node:crypto';
import wrtc from '@roamhq/wrtc';
import * as lk from '@livekit/protocol';
import { createAudioForward } from './audioForward.js';
import { createAudioRelay } from './audioRelay.js';
import { createQualityGauge, QUALITY_TICK_MS } from './connectionQuality.js';
import { dynacastUpdate } from './dynacast.js';
import { offerOnly } from './videoConnection.js';

const { RTCAudioSink } = wrtc.nonstandard;
const SPEAKING_DB = -45;
const SPEAKER_TICK_MS = 200;

export const newSid = (prefix) => `${prefix}_${randomBytes(6).toString('base64url')}`;

export function createRooms(settings) {
  const rooms = new Map();

  const ensure = (name) => {
    let room = rooms.get(name);
    if (!room) {
      room = createRoom(name, settings, () => rooms.delete(name));
      rooms.set(name, room);
    }
    return room;
  };
  return {
    ensure,
    find: (name) => rooms.get(name),
    list: () => [...rooms.values()],
    closeAll: () => rooms.forEach((room) => room.close()),
  };
}

function createRoom(name, settings, onEmpty) {
  const sid = newSid('RM');
  const createdAt = Math.floor(Date.now() / 1000);
  const participants = new Map();
  let speaking = new Map();
  let replacing = false;

  const info = () =>
    new lk.Room({ sid, name, emptyTimeout: 300, creationTime: BigInt(createdAt), numParticipants: participants.size });
  const others = (p) => [...participants.values()].filter((o) => o !== p);
  const broadcast = (except, kind, value) => others(except).forEach((o) => o.send(kind, value));
  const announce = (p) => broadcast(p, 'update', new lk.ParticipantUpdate({ participants: [p.info()] }));

  const speakerTimer = setInterval(() => {
    const now = new Map();
    for (const p of participants.values()) {
      const db = Math.max(...[...p.tracks.values()].filter((t) => !t.muted).map((t) => t.analyser.level() ?? -Infinity));
      if (db > SPEAKING_DB) now.set(p.sid, Math.min(1, 10 ** (db / 20)));
    }
    const started = [...now.keys()].filter((s) => !speaking.has(s));
    const stopped = [...speaking.keys()].filter((s) => !now.has(s));
    speaking = now;
    if (started.length === 0 && stopped.length === 0) return;
    // A change names who speaks now and, as inactive, who stopped.
    const speakers = [
      ...[...now].map(([s, level]) => new lk.SpeakerInfo({ sid: s, level, active: true })),
      ...stopped.map((s) => new lk.SpeakerInfo({ sid: s, level: 0, active: false })),
    ];
    participants.forEach((p) => p.send('speakersChanged', new lk.SpeakersChanged({ speakers })));
  }, SPEAKER_TICK_MS);
  speakerTimer.unref();

  const gauge = createQualityGauge();
  const qualityTimer = setInterval(() => {
    const updates = [...participants.values()].map((p) => new lk.ConnectionQualityInfo({ participantSid: p.sid, quality: gauge.measure(p) }));
    participants.forEach((p) => p.send('connectionQuality', new lk.ConnectionQualityUpdate({ updates })));
  }, QUALITY_TICK_MS);
  qualityTimer.unref();

  // A subscription: the track's packets are sent on to a sender of its own.
  const subscribe = (subscriber, track) => {
    if (subscriber.subscriptions.has(track.sid) || !subscriber.permission.canSubscribe || !subscriber.subscriber) return;
    if (track.kind === 'audio') track.relay ??= createAudioRelay();
    const { pc } = subscriber.subscriber;
    const transceiver = pc.addTransceiver(track.kind, { direction: 'sendonly' });
    if (track.kind === 'video' && track.media.codec) offerOnly(pc, transceiver, track.media.codec.mimeType);
    const { sender } = transceiver;
    sender.streamIds = [`${track.owner.sid}|${track.sid}`];
    const sub = { track, transceiver, sender, enabled: true, quality: lk.VideoQuality.HIGH };
    sub.media = { id: sender.trackId, stop: () => track.relay?.remove(sub) };
    subscriber.streamIds.set(sender.trackId, { stream: sender.streamIds[0], track: track.sid });
    subscriber.subscriptions.set(track.sid, sub);
    track.relay.add(sub);
    subscriber.subscriber.renegotiate();
    subscriptionChanged(track);
  };
  // Dynacast: the publisher hears which of a video track's layers its subscribers want, on a change.
  const subscriptionChanged = (track) => {
    if (track.kind !== 'video') return;
    const wanted = [...participants.values()].map((p) => p.subscriptions.get(track.sid)).filter((sub) => sub?.enabled).map((sub) => sub.quality);
    const update = dynacastUpdate(track, wanted);
    if (update) track.owner.send('subscribedQualityUpdate', update);
  };
  const unsubscribe = (subscriber, trackSid) => {
    const sub = subscriber.subscriptions.get(trackSid);
    if (!sub) return;
    subscriber.subscriptions.delete(trackSid);
    subscriptionChanged(sub.track);
    // The dropped section keeps its own ids: renamed like the next subscription's, the offer would carry one msid twice.
    subscriber.streamIds.delete(sub.media.id);
    sub.media.stop();
    try {
      subscriber.subscriber.pc.removeTrack(sub.transceiver.sender);
    } catch {
      // The connection is already closed.
    }
    subscriber.subscriber.renegotiate();
  };

  const forward = (track, frame) => {
    track.analyser.push(frame);
    if (track.decoder || settings.faults.stallForwarding) return;
    // A choppy line: every nth frame never reaches the subscribers.
    track.forwarded = (track.forwarded ?? 0) + 1;
    if (settings.faults.dropEveryNth > 0 && track.forwarded % settings.faults.dropEveryNth === 0) return;
    if (!track.relay) return;
    if (settings.delays.forwardMs > 0) setTimeout(() => track.relay?.push(frame), settings.delays.forwardMs);
    else track.relay.push(frame);
  };

  const room = {
    name,
    sid,
    settings,
    info,
    participants,
    get speakers() {
      return [...speaking.keys()];
    },

    // A participant joins; a participant of the same identity already here is replaced, and the
    // room, empty for that moment, stays.
    join(p) {
      const previous = [...participants.values()].find((o) => o.identity === p.identity);
      replacing = true;
      try {
        previous?.remove(lk.DisconnectReason.DUPLICATE_IDENTITY);
      } finally {
        replacing = false;
      }
      participants.set(p.sid, p);
      announce(p);
    },
    joinResponse(p) {
      return new lk.JoinResponse({
        room: info(),
        participant: p.info(),
        otherParticipants: others(p).map((o) => o.info()),
        serverVersion: '1.9.0',
        serverRegion: 'local',
        serverInfo: new lk.ServerInfo({ edition: lk.ServerInfo_Edition.Standard, version: '1.9.0', protocol: 16, region: 'local', nodeId: 'stand-room' }),
        subscriberPrimary: false,
        pingTimeout: 15,
        pingInterval: 5,
      });
    },
    // After the join response: the newcomer hears everything already published.
    subscribeExisting(p) {
      if (!p.autoSubscribe) return;
      for (const o of others(p)) for (const t of o.tracks.values()) if (t.media) subscribe(p, t);
    },
    trackReady(track) {
      if (track.kind === 'audio') {
        if (track.decoder) track.relay ??= createAudioForward(track.media, settings);
        track.sink = track.decoder ?? new RTCAudioSink(track.media);
        track.sink.ondata = (frame) => forward(track, frame);
      }
      announce(track.owner);
      for (const o of others(track.owner)) if (o.autoSubscribe) subscribe(o, track);
    },
    subscriptionChanged,
    trackChanged(owner) {
      announce(owner);
    },
    trackRemoved(track) {
      track.sink?.stop();
      track.relay?.close();
      track.media?.stop();
      for (const p of participants.values()) unsubscribe(p, track.sid);
      announce(track.owner);
    },
    subscribe(subscriber, trackSid, wanted) {
      if (!wanted) return unsubscribe(subscriber, trackSid);
      for (const o of others(subscriber)) {
        const t = o.tracks.get(trackSid);
        if (t?.media) subscribe(subscriber, t);
      }
    },
    unsubscribeAll(subscriber) {
      [...subscriber.subscriptions.keys()].forEach((s) => unsubscribe(subscriber, s));
    },
    left(p) {
      if (participants.get(p.sid) !== p) return;
      participants.delete(p.sid);
      for (const o of participants.values()) for (const t of p.tracks.values()) unsubscribe(o, t.sid);
      announce(p);
      if (participants.size === 0 && !replacing) {
        clearInterval(speakerTimer);
        clearInterval(qualityTimer);
        onEmpty();
      }
    },
    forwardData(from, packet, label) {
      for (const o of others(from)) o.deliverData(packet, label);
    },
    close() {
      [...participants.values()].forEach((p) => p.remove(lk.DisconnectReason.SERVER_SHUTDOWN));
      clearInterval(speakerTimer);
      clearInterval(qualityTimer);
    },
  };
  return room;
}
