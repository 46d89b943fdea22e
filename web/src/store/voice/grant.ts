// The grant of a call: the service's room server address and room token, with the user's rights.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { isPhoneHost } from '../../services/bridge/phoneHost';
import { VOICE_GRANT_UNAVAILABLE_TEXT, текстОтказаВходаВГолос } from '../../services/refusals/mediaRefusalTexts';
import { проверитьБезопасно } from '../../shared/wireValidation';
import type { VoiceCallSession } from '../../shared/wire/voice';
import type { CallKind } from './state';

export interface Grant {
  url: string;
  token: string;
  connection: VoiceCallSession['connection'] | null;
  guildId: string | null;
  noStream: boolean;
  noCam: boolean;
  standing: { текст: string; чего: string } | null;
}

export class GrantRefusal extends Error {
  readonly retryable: boolean;
  constructor(text: string, retryable: boolean) {
    super(text);
    this.name = 'GrantRefusal';
    this.retryable = retryable;
  }
}

const BUILD = '0.8.52+1796139357767';

export function grantBody(): Record<string, unknown> {
  return {
    regionalVoiceProtocol: 10,
    probeRegions: true,
    legs: true,
    videoLegs: true,
    videoLegAudio: true,
    build: BUILD,
    shell: isDesktopShell() ? 'desktop' : isPhoneHost() ? 'mobile' : 'web',
  };
}

export const grantPath = (channelId: string, kind: CallKind) =>
  kind === 'dm' ? `/api/dms/${encodeURIComponent(channelId)}/call-token` : `/api/channels/${encodeURIComponent(channelId)}/voice-token`;

const nonEmpty = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** Asks for the grant; a refusal comes back as a `GrantRefusal` with the words to show. */
export async function requestGrant(channelId: string, kind: CallKind, signal: AbortSignal): Promise<Grant> {
  return readGrant(await запрос(grantPath(channelId, kind), { method: 'POST', body: JSON.stringify(grantBody()), signal }));
}

/** The grant in a reply of the grant path; a refusal or a broken grant throws. */
export async function readGrant(outcome: RequestOutcome): Promise<Grant> {
  if (!outcome.ok) {
    if (outcome.status === 0) throw new Error(outcome.почему === 'истекло' ? 'grant timed out' : 'failed to fetch');
    throw new GrantRefusal(текстОтказаВходаВГолос(outcome.status, outcome.отказ), outcome.status === 429 || outcome.status >= 500);
  }
  // A region measurement the service asks for with 202 is not made by this page yet.
  if (outcome.status === 202) throw new GrantRefusal(VOICE_GRANT_UNAVAILABLE_TEXT, false);
  const body = (await outcome.json()) as Record<string, unknown> | null;
  if (!body || typeof body !== 'object' || !nonEmpty(body.url) || !nonEmpty(body.token)) throw new GrantRefusal(VOICE_GRANT_UNAVAILABLE_TEXT, false);
  let connection: Grant['connection'] = null;
  if (body.connection !== undefined) {
    const checked = проверитьБезопасно('voiceRegionConnectionSchema', body.connection);
    if (!checked.success) throw new GrantRefusal(VOICE_GRANT_UNAVAILABLE_TEXT, false);
    connection = checked.data as Grant['connection'];
  }
  return {
    url: body.url,
    token: body.token,
    connection,
    guildId: nonEmpty(body.guildId) ? body.guildId : null,
    noStream: body.canStream === false,
    noCam: body.canCam === false,
    standing: nonEmpty(body.standing) ? { текст: body.standing, чего: typeof body.standingOf === 'string' ? body.standingOf : '' } : null,
  };
}
