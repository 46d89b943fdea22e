// "/__stand/gateway/…": tests play the service's side of the realtime link.
import { randomUUID } from 'node:crypto';
import { readJson, send } from '../http.js';
import { noteVoiceFrame } from './voiceRooms.js';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

export const gatewayControlRoutes = {
  'POST /__stand/gateway/push': async ({ state, req, res }) => {
    const body = await readJson(req, 4 << 20);
    if (!body || typeof body.frame?.t !== 'string') return send(res, 400, { error: 'bad-request' });
    if (body.steamId64 === undefined) noteVoiceFrame(state, body.frame);
    return send(res, 200, { sent: state.gatewayServer.pushAsTest(body.frame, body.steamId64) });
  },
  'POST /__stand/gateway/drop': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const codeSound = body.code === undefined || (Number.isInteger(body.code) && body.code >= 1000 && body.code <= 4999);
    const reasonSound = body.reason === undefined || (typeof body.reason === 'string' && Buffer.byteLength(body.reason) <= 123);
    const holdSound = body.holdMs === undefined || (Number.isInteger(body.holdMs) && body.holdMs >= 0 && body.holdMs <= 60_000);
    if (!codeSound || !reasonSound || !holdSound) return send(res, 400, { error: 'bad-request' });
    // The link stays down this long: new handshakes are answered only when it is over.
    if (body.holdMs !== undefined) state.gateway.holdUntil = Date.now() + body.holdMs;
    return send(res, 200, { dropped: state.gatewayServer.drop({ code: body.code, reason: body.reason }) });
  },
  'POST /__stand/gateway/config': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body) return send(res, 400, { error: 'bad-request' });
    if (typeof body.sendMode === 'string') state.gateway.sendMode = body.sendMode;
    if (body.refusal && typeof body.refusal === 'object') state.gateway.refusal = body.refusal;
    return send(res, 200, { sendMode: state.gateway.sendMode });
  },
  // The service moves a person's regional call: a route notice naming the call session their page
  // announced, toward `next` (then also the connection of later grants) or, with null, out of the region.
  'POST /__stand/voice/route': async ({ state, req, res }) => {
    const body = await readJson(req);
    const next = body?.next;
    const nextSound = next === null || (next && ['msk', 'fi'].includes(next.region) && UUID.test(next.generation ?? '') && /^[1-9]\d{0,18}$/.test(next.revision ?? ''));
    if (typeof body?.steamId64 !== 'string' || !nextSound) return send(res, 400, { error: 'bad-request' });
    const announced = state.voiceSessions.get(body.steamId64);
    if (!announced) return send(res, 404, { error: 'no-call' });
    const notice = { receipt: randomUUID(), channelId: announced.channelId, previous: announced.session, next: next && { region: next.region, generation: next.generation, revision: next.revision } };
    if (notice.next) state.config.voiceRegion = notice.next;
    return send(res, 200, { notice, sent: state.gatewayServer.push({ t: 'voice:route-notice', d: notice }, body.steamId64) });
  },
  'GET /__stand/gateway/log': ({ state, res }) =>
    send(res, 200, {
      open: state.gatewayServer.open(),
      connections: state.gateway.connections,
      received: state.gateway.received,
      playing: Object.fromEntries(state.playing),
      stored: [...state.chat.channels.values()].flat(),
    }),
};
