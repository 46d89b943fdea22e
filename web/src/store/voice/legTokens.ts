// Tokens for the other legs of a person in a call: the audio leg the native engine joins after
// the page leg, and the video leg of a native screen share.
import { api, запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { checkSafely } from '../../shared/wireValidation';
import { sameVoiceCallSession, type VoiceCallSession } from '../../shared/wire/voice';
import { grantBody, grantPath, type Grant, type GrantAsk } from './grant';
import { audioTokenFits, regionalRoomOf } from './roomToken';
import type { SessionIdentity } from './roomSeam';
import type { CallKind } from './state';

const REPLY_MAX_BYTES = 16_384;
const TOKEN_MAX = 8192;
export const AUDIO_LEG_UNREACHED = 'Не удалось подключить звук. Попробуйте войти в звонок ещё раз.';
export const AUDIO_LEG_FAULTY = 'Не удалось подключить звук. Войдите в звонок ещё раз.';
export const AUDIO_LEG_MOVED = 'Голосовое подключение изменилось. Войдите в звонок ещё раз.';
/** The words of a regional call whose session moved under it, the same as the audio leg's. */
export const SESSION_MOVED = AUDIO_LEG_MOVED;


export interface AudioLegAsk {
  channelId: string;
  kind: CallKind;
  grant: Grant;
  /** False once the join is no longer the current one or its session identity moved. */
  current: () => boolean;
  ask: GrantAsk;
}

const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);

/** The body as text, refused past the limit even when it would parse. */
async function limitedText(response: Response): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) throw new Error(AUDIO_LEG_FAULTY);
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > REPLY_MAX_BYTES) {
      void reader.cancel().catch(() => undefined);
      throw new Error(AUDIO_LEG_FAULTY);
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(bytes);
}

/** The audio leg's token for the session the page leg joined; every fault throws its text. */
export async function fetchAudioLegToken(leg: AudioLegAsk, identity: SessionIdentity, signal: AbortSignal): Promise<string> {
  const owner = captureSessionOwner();
  const { connection, pageGrant, url } = leg.grant;
  const abandoned = () => signal.aborted || !leg.current() || !owner();
  const check = () => {
    if (abandoned()) throw new DOMException('Подключение звука отменено', 'AbortError');
  };
  if (abandoned() || !connection || !pageGrant || identity.room !== regionalRoomOf(connection.generation)) {
    throw new DOMException('Звонок сменился', 'AbortError');
  }
  const requested: VoiceCallSession = { connection, participantSid: identity.participantSid };
  const body = { ...grantBody(leg.ask), audioParent: requested, pageProof: pageGrant.proof };
  let response: Response;
  try {
    response = await api(grantPath(leg.channelId, leg.kind), { method: 'POST', body: JSON.stringify(body), signal });
  } catch (error) {
    check();
    throw error;
  }
  check();
  if (!response.ok || !response.body || !(response.headers.get('content-type') ?? '').toLowerCase().startsWith('application/json')) {
    throw new Error(AUDIO_LEG_UNREACHED);
  }
  const text = await limitedText(response);
  check();
  let reply: unknown;
  try {
    reply = JSON.parse(text);
  } catch {
    throw new Error(AUDIO_LEG_FAULTY);
  }
  if (!isObject(reply)) throw new Error(AUDIO_LEG_FAULTY);
  const replied = checkSafely('voiceRegionConnectionSchema', reply.connection);
  const parent = checkSafely('voiceCallSessionSchema', reply.audioParent);
  const next = replied.success ? (replied.data as VoiceCallSession['connection']) : undefined;
  const session = parent.success ? (parent.data as VoiceCallSession) : undefined;
  const consistent =
    next !== undefined &&
    session !== undefined &&
    reply.url === url &&
    sameVoiceCallSession(session, requested) &&
    next.generation === session.connection.generation &&
    next.region === session.connection.region &&
    next.revision === session.connection.revision &&
    BigInt(next.revision) >= BigInt(connection.revision) &&
    typeof reply.audioToken === 'string' &&
    reply.audioToken.length <= TOKEN_MAX;
  if (!consistent) throw new Error(AUDIO_LEG_MOVED);
  const token = reply.audioToken as string;
  if (!audioTokenFits(token, { actor: pageGrant.actor, parentSid: identity.participantSid, room: regionalRoomOf(next.generation) })) throw new Error(AUDIO_LEG_FAULTY);
  return token;
}

/** The video leg's token for a native screen share, or null when none comes for this join. */
export async function fetchScreenLegToken(channelId: string, kind: CallKind, current: () => boolean): Promise<string | null> {
  const path = `/api/${kind === 'dm' ? 'dms' : 'channels'}/${encodeURIComponent(channelId)}/voice-screen-leg`;
  const outcome = await запрос(path, { method: 'POST', body: '{}' });
  if (!outcome.ok || !current()) return null;
  const reply = await outcome.json().catch(() => null);
  if (!current() || !isObject(reply) || typeof reply.token !== 'string') return null;
  return reply.token;
}
