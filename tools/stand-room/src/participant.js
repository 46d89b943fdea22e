// A participant: its grant, its tracks, its two peer connections and what it asks over the signal
// link. A virtual participant has no link and no connections; it publishes a tone from the room.
// Both connections are on the video stack, which forwards every track as it arrives: which leg's
// share a client watches is its own choice.
import wrtc from '@roamhq/wrtc';
import * as lk from '@livekit/protocol';
import { createAnalyser } from './audio.js';
import { createAudioDecoder } from './audioDecoder.js';
import { qualityOfRid, wantedQuality } from './layers.js';
import { isShareLeg } from './legs.js';
import { createPeer } from './peer.js';
import { newSid } from './room.js';
import { mayPublishSource } from './sources.js';
import { createTone, silentFrame } from './tone.js';
import { startTransportFeedback } from './transportFeedback.js';
import { answerUnusedAsSending, keepDroppedSectionsBundled, keepOfferedSectionsBundled, newVideoConnection, withoutReceivingSoundSources } from './videoConnection.js';
import { createVideoRelay } from './videoRelay.js';

const { RTCAudioSource } = wrtc.nonstandard;
const DATA_LABELS = ['_reliable', '_lossy'];

export function createParticipant({ room, grant, link = null, autoSubscribe = true }) {
  const sid = newSid('PA');
  const joinedAt = Date.now();
  const tracks = new Map();
  const pendingTracks = new Map();
  let version = 1;
  let state = lk.ParticipantInfo_State.JOINED;
  let gone = false;
  const dataOut = new Map();
  const waitingData = new Map();
  let feedback = null;
  const timers = [];

  const send = (kind, value) => {
    if (!gone) link?.send(kind, value);
  };
  const fail = (reason) => link?.fail(reason);

  const p = {
    sid,
    identity: grant.identity,
    name: grant.name,
    metadata: grant.metadata ?? '',
    attributes: { ...(grant.attributes ?? {}) },
    permission: { canPublishSources: [], canUpdateMetadata: false, ...grant.permission },
    virtual: link === null,
    shareLeg: isShareLeg(grant.identity),
    autoSubscribe,
    tracks,
    subscriptions: new Map(),
    streamIds: new Map(),
    publisher: null,
    subscriber: null,
    get signalConnected() {
      return link?.open ?? false;
    },
    send,

    info() {
      return new lk.ParticipantInfo({
        sid,
        identity: p.identity,
        name: p.name,
        metadata: p.metadata,
        attributes: p.attributes,
        state,
        joinedAt: BigInt(Math.floor(joinedAt / 1000)),
        joinedAtMs: BigInt(joinedAt),
        version,
        isPublisher: tracks.size > 0,
        permission: new lk.ParticipantPermission(p.permission),
        tracks: [...tracks.values()].filter((t) => t.media).map(trackInfo),
      });
    },
    changed() {
      version += 1;
      room.trackChanged(p);
    },

    handle(request) {
      const { case: kind, value } = request.message;
      switch (kind) {
        case 'offer':
          return p.publisher.answerOffer(value);
        case 'answer':
          return p.subscriber.acceptAnswer(value);
        case 'trickle':
          return trickle(value);
        case 'addTrack':
          return addTrack(value);
        case 'mute':
          return mute(value.sid, value.muted);
        case 'updateAudioTrack':
          return updateAudioTrack(value);
        case 'subscription': {
          const sids = [...value.trackSids, ...value.participantTracks.flatMap((pt) => pt.trackSids)];
          return sids.forEach((s) => room.subscribe(p, s, value.subscribe));
        }
        case 'trackSetting':
          for (const s of value.trackSids) {
            const sub = p.subscriptions.get(s);
            if (!sub) continue;
            sub.enabled = !value.disabled;
            if (sub.track.kind === 'video') sub.track.relay?.want(sub, wantedQuality(sub.track.layers, value));
            room.subscriptionChanged(sub.track);
          }
          return undefined;
        case 'leave':
          return p.remove(lk.DisconnectReason.CLIENT_INITIATED, { notify: false });
        case 'ping':
          return send('pong', value);
        case 'pingReq':
          return send('pongResp', new lk.Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }));
        case 'updateMetadata':
          return updateMetadata(value);
        default:
          return undefined;
      }
    },

    // The room's side of the link is set up after the join response: the publisher connection the
    // client offers on, and the subscriber connection the room offers on, with its data channels.
    connect() {
      const onFailure = (error) => fail(`peer connection: ${error.message}`);
      p.publisher = createPeer({
        target: lk.SignalTarget.PUBLISHER,
        send,
        pc: newVideoConnection(),
        beforeAnswer: answerUnusedAsSending,
        rewriteAnswer: (offer, answer) => withoutReceivingSoundSources(keepOfferedSectionsBundled(offer, answer)),
        onTrack: ({ track, streams, receiver }) => attachTrack(track, streams ?? [], receiver),
        onRemoteOffer: (sdp) => dropUnsent(sdp),
        onDataChannel: (channel) => {
          channel.binaryType = 'arraybuffer';
          channel.onmessage = ({ data }) => receiveData(data, channel.label);
        },
        onFailure,
      });
      feedback = startTransportFeedback(p.publisher.pc);
      p.subscriber = createPeer({
        target: lk.SignalTarget.SUBSCRIBER,
        send,
        pc: newVideoConnection(),
        rewriteOffer: (sdp) => rewriteStreamIds(keepDroppedSectionsBundled(sdp), p.streamIds),
        onFailure,
      });
      for (const label of DATA_LABELS) {
        const channel = p.subscriber.pc.createDataChannel(label, label === '_lossy' ? { ordered: false, maxRetransmits: 0 } : {});
        waitingData.set(channel, []);
        channel.stateChanged.subscribe((now) => {
          if (now === 'open') waitingData.get(channel).splice(0).forEach((bytes) => channel.send(bytes));
        });
        dataOut.set(label, channel);
      }
      p.subscriber.renegotiate();
    },

    deliverData(packet, label) {
      const identities = packet.destinationIdentities;
      if (identities.length > 0 && !identities.includes(p.identity)) return;
      const channel = dataOut.get(label) ?? dataOut.get('_reliable');
      if (channel?.readyState === 'open') channel.send(packet.toBinary());
      // A packet sent while this participant's channel still opens waits for it.
      else if (channel?.readyState === 'connecting') waitingData.get(channel).push(packet.toBinary());
    },

    // Server actions.
    serverMute(trackSid, muted) {
      const track = tracks.get(trackSid);
      if (!track) return false;
      send('mute', new lk.MuteTrackRequest({ sid: trackSid, muted }));
      mute(trackSid, muted);
      return true;
    },
    serverUnpublish(trackSid) {
      const track = tracks.get(trackSid);
      if (!track) return false;
      send('trackUnpublished', new lk.TrackUnpublishedResponse({ trackSid }));
      unpublish(track);
      return true;
    },
    setPermission(permission) {
      Object.assign(p.permission, permission);
      if (!p.permission.canSubscribe) room.unsubscribeAll(p);
      else room.subscribeExisting(p);
      [...tracks.values()].filter((t) => !mayPublishSource(p.permission, t.source)).forEach(unpublish);
      version += 1;
      // The participant learns its own new permission from an update about itself.
      send('update', new lk.ParticipantUpdate({ participants: [p.info()] }));
      room.trackChanged(p);
    },
    publishTone(hz) {
      const source = new RTCAudioSource();
      const track = newTrack({ cid: `tone-${hz}`, name: 'microphone', source: lk.TrackSource.MICROPHONE });
      track.media = source.createTrack();
      const tone = createTone(hz);
      const started = Date.now();
      let pushed = 0;
      // A server mute is honoured as a client honours it: the microphone sends silence until unmuted.
      const timer = setInterval(() => {
        for (; pushed < (Date.now() - started) / 10; pushed += 1) source.onData(track.muted ? silentFrame() : tone());
      }, 10);
      timers.push(timer);
      tracks.set(track.sid, track);
      version += 1;
      room.trackReady(track);
      return track;
    },

    // Leaves the room; `notify` tells a still-connected client why.
    remove(reason, { notify = true } = {}) {
      if (gone) return;
      if (notify) send('leave', new lk.LeaveRequest({ reason, action: lk.LeaveRequest_Action.DISCONNECT }));
      gone = true;
      state = lk.ParticipantInfo_State.DISCONNECTED;
      version += 1;
      timers.forEach(clearInterval);
      tracks.forEach((t) => {
        t.sink?.stop();
        t.relay?.close();
        t.media?.stop();
      });
      room.unsubscribeAll(p);
      room.left(p);
      feedback?.stop();
      p.publisher?.close();
      p.subscriber?.close();
      link?.close();
    },
    get gone() {
      return gone;
    },
  };

  function newTrack({ cid, name, source, type = lk.TrackType.AUDIO, width = 0, height = 0, disableDtx = false, stereo = false, muted = false, layers = [], simulcastCodecs = [], encryption = lk.Encryption_Type.NONE }) {
    const kind = type === lk.TrackType.VIDEO ? 'video' : 'audio';
    // The sizes of its layers, as the client describes them.
    const described = layers.map((l) => ({ quality: l.quality, width: l.width, height: l.height, bitrate: l.bitrate }));
    const offered = simulcastCodecs[0]?.codec ?? '';
    return { sid: newSid('TR'), cid, name, source, kind, width, height, disableDtx, stereo, muted, layers: described, offered, encryption, owner: p, media: null, sink: null, decoder: null, relay: null, analyser: createAnalyser() };
  }

  function trickle({ candidateInit, target }) {
    let init;
    try {
      init = JSON.parse(candidateInit);
    } catch {
      return fail('trickle candidate is not JSON');
    }
    if (!init || typeof init.candidate !== 'string') return fail('trickle candidate has no candidate line');
    if (init.candidate === '') return undefined;
    const peer = target === lk.SignalTarget.SUBSCRIBER ? p.subscriber : p.publisher;
    return peer.addCandidate({ candidate: init.candidate, sdpMid: init.sdpMid ?? null, sdpMLineIndex: init.sdpMLineIndex ?? null });
  }

  // Name, metadata and attributes change only with the token's right to; an empty attribute is removed.
  function updateMetadata(request) {
    if (!p.permission.canUpdateMetadata) {
      const refusal = { requestId: request.requestId, reason: lk.RequestResponse_Reason.NOT_ALLOWED, message: 'does not have permission to update own metadata' };
      return send('requestResponse', new lk.RequestResponse(refusal));
    }
    if (request.name) p.name = request.name;
    if (request.metadata) p.metadata = request.metadata;
    for (const [key, text] of Object.entries(request.attributes ?? {})) {
      if (text === '') delete p.attributes[key];
      else p.attributes[key] = text;
    }
    return p.changed();
  }

  function addTrack(request) {
    if (!p.permission.canPublish) return fail('no permission to publish');
    if (!mayPublishSource(p.permission, request.source)) return fail('no permission to publish this source');
    if (p.shareLeg) {
      if (request.type !== lk.TrackType.VIDEO || request.source !== lk.TrackSource.SCREEN_SHARE) return fail('a share leg publishes only the video of its screen');
    } else if (request.type === lk.TrackType.VIDEO) {
      if (request.source !== lk.TrackSource.SCREEN_SHARE && request.source !== lk.TrackSource.CAMERA) return fail('a page publishes only the video of its screen or camera');
    } else if (request.type !== lk.TrackType.AUDIO) {
      return fail('only audio and video tracks are carried');
    }
    if (pendingTracks.has(request.cid) || [...tracks.values()].some((t) => t.cid === request.cid)) return fail('track already published');
    const track = newTrack(request);
    pendingTracks.set(request.cid, track);
    tracks.set(track.sid, track);
    send('trackPublished', new lk.TrackPublishedResponse({ cid: request.cid, track: trackInfo(track) }));
    return undefined;
  }

  // The client's media arrives with its cid as the track id or the stream id. A renegotiation
  // announces the media of tracks already attached again; those never stand in for a waiting one.
  function attachTrack(media, streams, receiver) {
    const ids = [media.id, receiver?.remoteTrackId, ...streams.map((s) => s.id)].filter(Boolean);
    if ([...tracks.values()].some((t) => t.media !== null && (t.media === media || ids.includes(t.cid)))) return;
    const waiting = [...pendingTracks.keys()].filter((id) => pendingTracks.get(id).kind === media.kind);
    const cid = ids.find((id) => waiting.includes(id)) ?? waiting[0];
    const track = pendingTracks.get(cid);
    if (!track) return;
    pendingTracks.delete(cid);
    track.media = media;
    track.sentAs = ids;
    if (track.kind === 'video') {
      const incoming = receiver.tracks?.length > 0 ? receiver.tracks : [media];
      const layers = incoming.map((remote) => ({ remote, quality: qualityOfRid(remote.rid) }));
      track.relay = createVideoRelay({ layers, receiver, settings: room.settings, codecOf: () => forwardedCodec(track) });
    } else {
      track.decoder = createAudioDecoder(media);
    }
    version += 1;
    room.trackReady(track);
  }

  // A track the client's offer no longer sends was unpublished by the client.
  function dropUnsent(sdp) {
    const sent = sentTrackIds(sdp);
    for (const track of [...tracks.values()]) {
      if (track.media && ![track.cid, ...track.sentAs].some((id) => sent.has(id))) unpublish(track);
    }
  }

  function mute(trackSid, muted) {
    const track = tracks.get(trackSid);
    if (!track || track.muted === muted) return;
    track.muted = muted;
    p.changed();
  }

  // DTX switched on or off in place for one of its tracks.
  function updateAudioTrack({ trackSid, features }) {
    const track = tracks.get(trackSid);
    const disableDtx = features.includes(lk.AudioTrackFeature.TF_NO_DTX);
    if (!track || track.disableDtx === disableDtx) return;
    track.disableDtx = disableDtx;
    p.changed();
  }

  function unpublish(track) {
    tracks.delete(track.sid);
    pendingTracks.delete(track.cid);
    version += 1;
    room.trackRemoved(track);
  }

  function receiveData(data, label) {
    if (!p.permission.canPublishData) return;
    let packet;
    try {
      packet = lk.DataPacket.fromBinary(new Uint8Array(data));
    } catch {
      return; // A packet we cannot read is dropped, as a lossy channel would.
    }
    packet.participantIdentity = p.identity;
    if (packet.value.case === 'user') {
      packet.value.value.participantSid = sid;
      packet.value.value.participantIdentity = p.identity;
    }
    room.forwardData(p, packet, label);
  }

  return p;
}

/** The codec the publisher's connection negotiated for a video track, which is what the room passes on. */
export const forwardedCodec = (t) => t.media?.codec?.mimeType?.replace(/^video\//i, '').toUpperCase() ?? null;

function trackInfo(t) {
  const codec = forwardedCodec(t) ?? (t.offered.toUpperCase() || (t.owner.shareLeg ? 'H264' : 'VP8'));
  const kind = t.kind === 'video'
    ? { type: lk.TrackType.VIDEO, mimeType: `video/${codec}`, width: t.width, height: t.height, simulcast: t.layers.length > 1, layers: t.layers.map((l) => new lk.VideoLayer(l)) }
    : { type: lk.TrackType.AUDIO, mimeType: 'audio/opus', disableDtx: t.disableDtx, stereo: t.stereo };
  // The publisher's end-to-end encryption is passed on, so that subscribers with the key decrypt it.
  return new lk.TrackInfo({ sid: t.sid, name: t.name, source: t.source, muted: t.muted, encryption: t.encryption, ...kind });
}

// The track ids of the sections an offer still sends on.
export function sentTrackIds(sdp) {
  const ids = new Set();
  for (const section of sdp.split(/\r?\nm=/).slice(1)) {
    if (/^a=(recvonly|inactive)\s*$/m.test(section)) continue;
    for (const found of section.matchAll(/^a=msid:\S+ (\S+)\s*$/gm)) ids.add(found[1]);
  }
  return ids;
}

// The client finds a remote track's participant and sid in its stream id "participant|track".
export function rewriteStreamIds(sdp, streamIds) {
  return sdp.replace(/^a=msid:(\S+) (\S+)(?=\r?$)/gm, (line, stream, track) => {
    const ids = streamIds.get(track);
    return ids ? `a=msid:${ids.stream} ${ids.track}` : line;
  }).replace(/^(a=ssrc:\d+ msid:)(\S+) (\S+)(?=\r?$)/gm, (line, head, stream, track) => {
    const ids = streamIds.get(track);
    return ids ? `${head}${ids.stream} ${ids.track}` : line;
  });
}
