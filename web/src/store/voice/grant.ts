// The grant of a call: the service's room server address and room token, with the user's rights,
// after a region preflight when the service asks for one, and every check of the reply.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { isPhoneHost } from '../../services/bridge/phoneHost';
import { BUILD_VERSION } from '../../services/gateway/gatewayAddress';
import { VOICE_GRANT_UNAVAILABLE_TEXT, текстОтказаВходаВГолос } from '../../services/refusals/mediaRefusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { loadWireValidation, checkSafely } from '../../shared/wireValidation';
import { sameVoiceDmCallExpectation, voiceRegionSignalingUrl, type VoiceCallSession, type VoiceDmCallExpectation } from '../../shared/wire/voice';
import { me } from '../core/currentUser';
import { decodableCodecs } from './decoders';
import { measureRegions, type RegionProbe } from './regionProbe';
import { readPageGrant, regionalRoomOf, type PageGrant } from './roomToken';
import type { CallKind } from './state';

type Connection = VoiceCallSession['connection'];

export interface Grant {
  url: string;
  token: string;
  audioToken: string | null;
  nativeAudioAfterPage: boolean;
  nativeDeclined: 'off' | 'legacy-peer' | null;
  connection: Connection | null;
  pageGrant: PageGrant | null;
  dmRecovery: unknown;
  dtx: boolean;
  /** 0 turns the transmit gate's pass-through off; null leaves it. */
  gatePass: 0 | null;
  guildId: string | null;
  noStream: boolean;
  noCam: boolean;
  standing: { текст: string; чего: string } | null;
}

/** What a join asks with besides the channel. */
export interface GrantAsk {
  /** False once this join is no longer the current one. */
  current?: () => boolean;
  /** The native engine carries the sound, with the room hosts it can reach. */
  native?: { sfuHosts?: readonly string[] } | null;
  dmInvitation?: VoiceDmCallExpectation;
  rejoin?: Record<string, unknown>;
}

export class GrantRefusal extends Error {
  readonly retryable: boolean;
  /** What was wrong with the reply, for the log; the user sees the message. */
  readonly code: string | null;
  constructor(text: string, retryable: boolean, code: string | null = null) {
    super(text);
    this.name = 'GrantRefusal';
    this.retryable = retryable;
    this.code = code;
  }
}

const BODY_WAIT_MS = 20_000;
const DM_GONE_TEXT = 'Этот звонок уже недоступен. Откройте переписку и позвоните снова.';
const unavailable = (code: string) => new GrantRefusal(VOICE_GRANT_UNAVAILABLE_TEXT, false, code);

export function grantBody(ask: GrantAsk = {}): Record<string, unknown> {
  return {
    regionalVoiceProtocol: 10,
    probeRegions: true,
    ...(ask.dmInvitation ? { dmInvitation: ask.dmInvitation } : {}),
    decodes: decodableCodecs(),
    legs: true,
    videoLegs: true,
    videoLegAudio: true,
    ...(ask.native ? { nativeVoice: true, nativeAudioAfterPage: true, ...(ask.native.sfuHosts ? { nativeSfuHosts: ask.native.sfuHosts } : {}) } : {}),
    build: BUILD_VERSION,
    shell: isDesktopShell() ? 'desktop' : isPhoneHost() ? 'mobile' : 'web',
    ...(ask.rejoin ? { rejoin: ask.rejoin } : {}),
  };
}

export const grantPath = (channelId: string, kind: CallKind) =>
  kind === 'dm' ? `/api/dms/${encodeURIComponent(channelId)}/call-token` : `/api/channels/${encodeURIComponent(channelId)}/voice-token`;

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value !== '';
const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);

/** A body read within the wait; a late one settles as `late` says, an unreadable one as null. */
async function bodyWithin(outcome: RequestOutcome, late: () => unknown = () => null): Promise<unknown> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const wait = new Promise<unknown>((resolve, reject) => {
    timer = setTimeout(() => {
      try {
        resolve(late());
      } catch (error) {
        reject(error);
      }
    }, BODY_WAIT_MS);
  });
  try {
    return await Promise.race([outcome.json().catch(() => null), wait]);
  } finally {
    clearTimeout(timer);
  }
}

/** Asks for the grant; a refusal comes back as a `GrantRefusal` with the words to show. */
export async function requestGrant(channelId: string, kind: CallKind, signal: AbortSignal, ask: GrantAsk = {}): Promise<Grant> {
  const owner = captureSessionOwner();
  const check = () => {
    if (signal.aborted || ask.current?.() === false) throw new DOMException('Voice join cancelled', 'AbortError');
  };
  // A preflight and a regional grant belong to the person and session lifetime that asked.
  const checkOwner = () => {
    check();
    if (!owner()) throw new DOMException('Voice join cancelled', 'AbortError');
  };
  const body = grantBody(ask);
  const path = grantPath(channelId, kind);
  check();
  await loadWireValidation();
  check();
  const post = (extra: Record<string, unknown> = {}) => запрос(path, { method: 'POST', body: JSON.stringify({ ...body, ...extra }), signal });
  let outcome = await post();
  check();
  if (outcome.status === 202) {
    const preflight = await regionPreflight(outcome, signal, checkOwner);
    outcome = await post(preflight);
    check();
  }
  const grant = await readGrant(outcome, ask);
  if (grant.connection) checkOwner();
  else check();
  return grant;
}

/** The measurements a 202 asks for, as the second request's additions. */
async function regionPreflight(outcome: RequestOutcome, signal: AbortSignal, checkOwner: () => void): Promise<Record<string, unknown>> {
  const reply = await bodyWithin(outcome, () => {
    throw new DOMException('Voice token body timed out', 'TimeoutError');
  });
  checkOwner();
  if (!isObject(reply) || reply.kind !== 'voice-region-probe-required') throw new Error('invalid-voice-region-preflight');
  if (reply.probes === undefined || !checkSafely('voiceRegionProbeCatalogSchema', reply.probes).success) throw new Error('invalid-voice-region-catalog');
  const purpose = checkSafely('voiceRegionProbePurposeSchema', reply.purpose);
  if (reply.purpose === undefined || !purpose.success) throw new Error('invalid-voice-region-purpose');
  const regionMeasurements = await measureRegions(reply.probes as RegionProbe[], signal);
  checkOwner();
  return { regionMeasurements, regionProbePurpose: purpose.data };
}

/** The grant in a reply of the grant path; a refusal or a broken grant throws. */
export async function readGrant(outcome: RequestOutcome, ask: GrantAsk = {}): Promise<Grant> {
  if (!outcome.ok) {
    if (outcome.status === 0) throw new Error(outcome.почему === 'истекло' ? 'grant timed out' : 'failed to fetch');
    throw new GrantRefusal(текстОтказаВходаВГолос(outcome.status, outcome.отказ), outcome.status === 429 || outcome.status >= 500);
  }
  if (outcome.status === 202) throw unavailable('invalid-voice-region-preflight');
  const body = await bodyWithin(outcome);
  // A warmed grant is read before any join has loaded the schemas.
  await loadWireValidation();
  const plain = checkSafely('voiceGrantSchema', body);
  if (!plain.success || !isObject(body)) throw unavailable('invalid-voice-grant');
  const { url, token, audioToken } = plain.data as { url: string; token: string; audioToken?: string };
  const afterPage = body.nativeAudioAfterPage;
  if ((afterPage !== undefined && afterPage !== true) || (afterPage === true && (body.connection === undefined || audioToken !== undefined))) {
    throw unavailable('invalid-native-audio-grant-order');
  }
  if (body.connection !== undefined && audioToken !== undefined) throw unavailable('invalid-native-audio-grant-order');
  if (afterPage === true && !ask.native) throw unavailable('invalid-native-audio-grant-order');
  const { connection, pageGrant } = regionalPart(url, token, body.connection);
  const dmRecovery = checkDmReply(body, connection, ask.dmInvitation);
  return {
    url,
    token,
    audioToken: audioToken ?? null,
    nativeAudioAfterPage: afterPage === true,
    nativeDeclined: body.nativeDeclined === 'off' || body.nativeDeclined === 'legacy-peer' ? body.nativeDeclined : null,
    connection,
    pageGrant,
    dmRecovery,
    dtx: body.dtx === true,
    gatePass: body.gatePass === 0 ? 0 : null,
    guildId: nonEmpty(body.guildId) ? body.guildId : null,
    noStream: body.canStream === false,
    noCam: body.canCam === false,
    standing: nonEmpty(body.standing) ? { текст: body.standing, чего: typeof body.standingOf === 'string' ? body.standingOf : '' } : null,
  };
}

/** The regional connection and the page leg's grant, both null for a grant that is not regional. */
function regionalPart(url: string, token: string, raw: unknown): { connection: Connection | null; pageGrant: PageGrant | null } {
  if (raw === undefined) return { connection: null, pageGrant: null };
  const checked = checkSafely('voiceRegionConnectionSchema', raw);
  if (!checked.success) throw unavailable('invalid-regional-voice-grant');
  const connection = checked.data as Connection;
  if (voiceRegionSignalingUrl(connection.region, url) === null) throw unavailable('invalid-regional-voice-grant');
  let pageGrant: PageGrant | null;
  try {
    pageGrant = readPageGrant(token);
  } catch {
    throw unavailable('invalid-private-voice-page-grant');
  }
  if (pageGrant?.room !== regionalRoomOf(connection.generation)) throw unavailable('inconsistent-regional-voice-grant');
  if (pageGrant.actor !== me()?.steamId64) throw unavailable('inconsistent-regional-voice-grant');
  return { connection, pageGrant };
}

/** A DM call's recovery record and answered invitation must name this very call. */
function checkDmReply(body: Record<string, unknown>, connection: Connection | null, expected: VoiceDmCallExpectation | undefined): unknown {
  let recovery: { realmId: string; connection: Connection } | null = null;
  if (body.dmRecovery !== undefined) {
    const checked = checkSafely('voiceDmGrantRecoverySchema', body.dmRecovery);
    const data = checked.success ? (checked.data as { realmId: string; connection: Connection }) : undefined;
    const fits =
      data !== undefined &&
      connection !== null &&
      data.connection.generation === connection.generation &&
      data.connection.region === connection.region &&
      data.connection.revision === connection.revision &&
      (expected === undefined || data.realmId === expected.realmId);
    if (!fits) throw unavailable('invalid-dm-recovery');
    recovery = data;
  }
  if (expected === undefined) return recovery;
  const answered = checkSafely('voiceDmCallExpectationSchema', body.dmInvitation);
  const invitation = answered.success ? (answered.data as VoiceDmCallExpectation) : undefined;
  if (!answered.success || !invitation) throw new GrantRefusal(DM_GONE_TEXT, false, 'invalid-dm-invitation');
  if ('kind' in invitation && invitation.kind === 'continue') {
    const session = invitation.session.connection;
    const sameRecovered =
      !recovery || (invitation.realmId === recovery.realmId && session.generation === recovery.connection.generation && session.region === recovery.connection.region);
    if (sameRecovered) return recovery;
  } else if (sameVoiceDmCallExpectation(invitation, expected)) return recovery;
  throw new GrantRefusal(DM_GONE_TEXT, false, 'invalid-dm-invitation');
}
