// The loopback admin interface tests drive: state, server actions, faults, delays, virtual
// participants and tokens. Served on the plain listener only, to requests that carry the admin
// token in ADMIN_HEADER, and without the CORS headers: no page of another origin reads it.
import { timingSafeEqual } from 'node:crypto';
import * as lk from '@livekit/protocol';
import { isPageLeg, VIDEO_LEG_SUFFIX } from './legs.js';
import { qualityName } from './layers.js';
import { createParticipant, forwardedCodec } from './participant.js';
import { BadRequest, readJson, reply } from './http.js';
import { attributesOf, sourceNames, sourcesFromNames } from './sources.js';

export const ADMIN_HEADER = 'x-admin-token';

function sameToken(given, expected) {
  const a = Buffer.from(String(given ?? ''));
  const b = Buffer.from(expected);
  return a.length === b.length && timingSafeEqual(a, b);
}

const sourceName = (n) => lk.TrackSource[n]?.toLowerCase() ?? 'unknown';

// What the room hears on an audio track, or what it forwards of a video track: the codec it passes
// on and the packets of each layer.
const layersOf = (t) =>
  t.relay?.layers().map((l) => {
    const described = t.layers.find((d) => d.quality === l.quality);
    return { quality: qualityName(l.quality), width: described?.width ?? t.width, height: described?.height ?? t.height, packets: l.packets };
  }) ?? [];

const carried = (t) =>
  t.kind === 'video'
    ? { width: t.width, height: t.height, codec: forwardedCodec(t), layers: layersOf(t), ...(t.relay?.counts ?? { packets: 0, keyFrames: 0, bytes: 0, spsSize: null, keyFrameRequests: 0 }) }
    : { dtx: !t.disableDtx, stereo: t.stereo, frames: t.analyser.frames, levelDb: t.analyser.level(), dominantHz: t.analyser.dominantHz() };

// A video subscription names the quality it asks for and the layer it is sent now.
const subscriptionOf = (s) => ({
  trackSid: s.track.sid,
  enabled: s.enabled,
  ...(s.track.kind === 'video' ? { quality: qualityName(s.quality), layer: s.track.relay ? qualityName(s.track.relay.layerOf(s) ?? -1) : 'off' } : {}),
});

export function stateOf(rooms, settings) {
  return {
    faults: settings.faults,
    delays: settings.delays,
    rooms: rooms.list().map((room) => ({
      name: room.name,
      sid: room.sid,
      activeSpeakers: room.speakers,
      participants: [...room.participants.values()].map((p) => ({
        sid: p.sid,
        identity: p.identity,
        name: p.name,
        virtual: p.virtual,
        signalConnected: p.signalConnected,
        attributes: p.attributes,
        permission: { ...p.permission, canPublishSources: sourceNames(p.permission.canPublishSources) },
        tracks: [...p.tracks.values()].map((t) => ({
          sid: t.sid,
          cid: t.cid,
          name: t.name,
          source: sourceName(t.source),
          kind: t.kind,
          muted: t.muted,
          receiving: t.media !== null,
          ...carried(t),
        })),
        subscriptions: [...p.subscriptions.values()].map(subscriptionOf),
      })),
    })),
  };
}

const text = (v, what) => {
  if (typeof v !== 'string' || v === '') throw new BadRequest(`${what} must be a non-empty string`);
  return v;
};
const flag = (v, what) => {
  if (v !== undefined && typeof v !== 'boolean') throw new BadRequest(`${what} must be true or false`);
  return v;
};
const sourceList = (v) => {
  const sources = sourcesFromNames(v);
  if (!sources) throw new BadRequest('canPublishSources must list camera, microphone, screen_share or screen_share_audio');
  return sources;
};
// A virtual participant's attributes, as a page announces what it understands (`legs` = "1").
const attributeRecord = (v) => {
  if (v === undefined) return {};
  const plain = v !== null && typeof v === 'object' && !Array.isArray(v);
  if (!plain || !Object.entries(v).every(([key, value]) => key !== '' && typeof value === 'string')) {
    throw new BadRequest('attributes must map names to texts');
  }
  return { ...v };
};
const millis = (v, what) => {
  if (v === undefined) return undefined;
  if (!Number.isInteger(v) || v < 0 || v > 60000) throw new BadRequest(`${what} must be 0..60000 ms`);
  return v;
};

// The admin interface's answers carry no CORS headers.
const answer = (res, status, body) => reply(res, status, body, { cors: false });

export function createAdmin({ rooms, settings, auth, dropLink, adminToken }) {
  const participant = (body) => {
    const room = rooms.find(text(body.room, 'room'));
    const p = room && [...room.participants.values()].find((x) => x.identity === text(body.identity, 'identity'));
    if (!p) throw new BadRequest('no such participant');
    return p;
  };
  const trackOf = (p, body) => {
    const sid = body.trackSid ?? [...p.tracks.keys()][0];
    if (!p.tracks.has(sid)) throw new BadRequest('no such track');
    return sid;
  };

  // A share leg's token is made for the user id it names and lets it publish only its screen.
  const identityGrant = (b) => {
    const identity = text(b.identity, 'identity');
    if (flag(b.shareLeg, 'shareLeg') !== true) return { identity };
    if (!isPageLeg(identity)) throw new BadRequest('a share leg is made for a user id, not for another leg');
    if (b.canPublishSources !== undefined) throw new BadRequest('a share leg publishes only its screen');
    return { identity: `${identity}${VIDEO_LEG_SUFFIX}`, canPublishSources: [lk.TrackSource.SCREEN_SHARE], attributes: { ...attributesOf(b.attributes), leg: 'v' } };
  };

  const actions = {
    'GET /admin/state': () => stateOf(rooms, settings),
    'POST /admin/token': async (b) => ({
      token: await auth.mint({
        room: text(b.room, 'room'),
        name: b.name === undefined ? undefined : text(b.name, 'name'),
        ttl: b.ttl ?? '1h',
        canPublish: flag(b.canPublish, 'canPublish'),
        canSubscribe: flag(b.canSubscribe, 'canSubscribe'),
        canPublishData: flag(b.canPublishData, 'canPublishData'),
        canPublishSources: b.canPublishSources === undefined ? undefined : sourceList(b.canPublishSources),
        canUpdateOwnMetadata: flag(b.canUpdateOwnMetadata, 'canUpdateOwnMetadata'),
        attributes: b.attributes === undefined ? undefined : attributesOf(b.attributes),
        ...identityGrant(b),
      }),
    }),
    'POST /admin/mute': (b) => {
      const p = participant(b);
      p.serverMute(trackOf(p, b), flag(b.muted, 'muted') ?? true);
      return { ok: true };
    },
    'POST /admin/unpublish': (b) => {
      const p = participant(b);
      p.serverUnpublish(trackOf(p, b));
      return { ok: true };
    },
    'POST /admin/permission': (b) => {
      const p = participant(b);
      const change = {};
      for (const key of ['canPublish', 'canSubscribe', 'canPublishData']) if (flag(b[key], key) !== undefined) change[key] = b[key];
      if (b.canPublishSources !== undefined) change.canPublishSources = sourceList(b.canPublishSources);
      p.setPermission(change);
      return { ok: true };
    },
    'POST /admin/remove': (b) => {
      const p = participant(b);
      const reason = b.reason === undefined ? lk.DisconnectReason.PARTICIPANT_REMOVED : lk.DisconnectReason[text(b.reason, 'reason')];
      if (typeof reason !== 'number') throw new BadRequest('unknown reason');
      p.remove(reason);
      return { ok: true };
    },
    'POST /admin/drop-signal': (b) => {
      dropLink(participant(b));
      return { ok: true };
    },
    'POST /admin/faults': (b) => {
      const stall = flag(b.stallForwarding, 'stallForwarding');
      const nth = b.dropEveryNth;
      if (nth !== undefined && (!Number.isInteger(nth) || nth < 0 || nth === 1 || nth > 100)) {
        throw new BadRequest('dropEveryNth must be 0 (off) or 2..100');
      }
      if (stall !== undefined) settings.faults.stallForwarding = stall;
      if (nth !== undefined) settings.faults.dropEveryNth = nth;
      return settings.faults;
    },
    'POST /admin/delays': (b) => {
      for (const key of ['signalMs', 'joinMs', 'forwardMs']) {
        const v = millis(b[key], key);
        if (v !== undefined) settings.delays[key] = v;
      }
      return settings.delays;
    },
    'POST /admin/virtual': (b) => {
      const hz = b.toneHz ?? 1000;
      if (typeof hz !== 'number' || !(hz >= 20 && hz <= 20000)) throw new BadRequest('toneHz must be 20..20000');
      const room = rooms.ensure(text(b.room, 'room'));
      const identity = text(b.identity, 'identity');
      const attributes = attributeRecord(b.attributes);
      const p = createParticipant({ room, grant: { identity, name: b.name ?? identity, room: room.name, attributes, permission: { canPublish: true, canSubscribe: false, canPublishData: false } } });
      room.join(p);
      const track = p.publishTone(hz);
      return { sid: p.sid, trackSid: track.sid };
    },
  };

  return async (req, res, path) => {
    if (!sameToken(req.headers[ADMIN_HEADER], adminToken)) return answer(res, 403, 'admin token required');
    const action = actions[`${req.method} ${path}`];
    if (!action) return answer(res, 404, 'no such admin action');
    try {
      const body = req.method === 'POST' ? await readJson(req) : {};
      return answer(res, 200, await action(body));
    } catch (error) {
      if (error instanceof BadRequest) return answer(res, 400, error.message);
      return answer(res, 500, `admin action failed: ${error.message}`);
    }
  };
}
