// Room tokens for the local media room, signed with its key and secret (HS256), carrying the grant
// the room checks: the room, the sources the person may publish and the attributes of the leg.
import { createHmac } from 'node:crypto';

const TTL_S = 3600;
const part = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');

export function mintRoomToken({ apiKey, apiSecret }, { identity, name, room, sources, attributes = {}, canUpdateOwnMetadata }) {
  const now = Math.floor(Date.now() / 1000);
  const video = { room, roomJoin: true, canSubscribe: true, canPublishData: true, canPublish: sources.length > 0, canPublishSources: sources };
  if (canUpdateOwnMetadata !== undefined) video.canUpdateOwnMetadata = canUpdateOwnMetadata;
  const claims = { iss: apiKey, sub: identity, name, nbf: now, exp: now + TTL_S, video, attributes };
  const body = `${part({ alg: 'HS256', typ: 'JWT' })}.${part(claims)}`;
  return `${body}.${createHmac('sha256', apiSecret).update(body).digest('base64url')}`;
}
