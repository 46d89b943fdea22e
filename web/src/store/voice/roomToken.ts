// What the page reads of a room token: the claims in its middle segment, the page leg's grant of a
// regional call, and the checks an audio leg's token must pass.
import { audioIdentity, VOICE_AUDIO_PARENT_ATTRIBUTE, VOICE_PAGE_PROOF_ATTRIBUTE, voicePageProofSchema } from '../../shared/wire/voice';

const TOKEN_MAX = 8192;
const SEGMENT = /^[A-Za-z0-9_-]+$/;
const REGIONAL_ROOM = /^vr_[a-f0-9]{32}$/;
const SUB_MAX = 64;

export interface PageGrant {
  room: string;
  actor: string;
  proof: string;
}

type Claims = Record<string, unknown>;
const record = (value: unknown): Claims | null => (value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Claims) : null);

/** The token's claims: three non-empty base64url segments whose middle one is a JSON object; else null. */
export function tokenClaims(token: string): Claims | null {
  if (token.length > TOKEN_MAX) return null;
  const segments = token.split('.');
  if (segments.length !== 3 || !segments.every((segment) => SEGMENT.test(segment))) return null;
  const base64 = segments[1].replaceAll('-', '+').replaceAll('_', '/');
  try {
    const bytes = Uint8Array.from(atob(base64.padEnd(Math.ceil(base64.length / 4) * 4, '=')), (char) => char.charCodeAt(0));
    return record(JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes)));
  } catch {
    return null;
  }
}

export const regionalRoomOf = (generation: string): string => `vr_${generation.replaceAll('-', '')}`;

const joinsOnly = (video: Claims | null): boolean => video?.roomJoin === true && video.canUpdateOwnMetadata === false;

export class PageGrantFault extends Error {
  constructor() {
    super('invalid-private-voice-page-grant');
    this.name = 'PageGrantFault';
  }
}

/** The page leg's grant of a regional room; null for a token of another room; a fault throws. */
export function readPageGrant(token: string): PageGrant | null {
  const claims = tokenClaims(token);
  if (!claims) throw new PageGrantFault();
  const video = record(claims.video);
  if (typeof video?.room !== 'string' || !REGIONAL_ROOM.test(video.room)) return null;
  const attributes = record(claims.attributes);
  const proof = attributes?.[VOICE_PAGE_PROOF_ATTRIBUTE];
  const sub = claims.sub;
  const valid =
    voicePageProofSchema.safeParse(proof).success &&
    typeof sub === 'string' &&
    sub !== '' &&
    sub.length <= SUB_MAX &&
    !sub.endsWith('~a') &&
    attributes?.leg !== 'a' &&
    joinsOnly(video);
  if (!valid) throw new PageGrantFault();
  return { room: video.room, actor: sub as string, proof: proof as string };
}

/** Whether an audio leg's token is the person's audio leg under the page participant in the room. */
export function audioTokenFits(token: string, expected: { actor: string; parentSid: string; room: string }): boolean {
  const claims = tokenClaims(token);
  const attributes = record(claims?.attributes);
  const video = record(claims?.video);
  return (
    claims !== null &&
    claims.sub === audioIdentity(expected.actor) &&
    attributes?.[VOICE_AUDIO_PARENT_ATTRIBUTE] === expected.parentSid &&
    attributes.leg === 'a' &&
    !(VOICE_PAGE_PROOF_ATTRIBUTE in attributes) &&
    video?.room === expected.room &&
    joinsOnly(video)
  );
}
