// Wire records of voice rooms and direct calls.
import { z } from 'zod';
import { safeInt, uuidSchema } from './common';

export const voiceRegionIdSchema = z.enum(['msk', 'fi']);
export const voiceRegionPreferenceSchema = z.enum(['auto', 'msk', 'fi']);
export const VOICE_REGION_LABELS: Readonly<Record<string, string>> = { msk: 'Москва', fi: 'Финляндия' };
export const VOICE_REGION_HOSTS: Readonly<Record<'msk' | 'fi', readonly string[]>> = {
  msk: ['media-msk-1.quoval.ru', 'media-msk-2.quoval.ru'],
  fi: ['media-fi-1.quoval.ru', 'media-fi-2.quoval.ru'],
};

/** The URL when it is exactly `protocol`//host`path` with an allowed host, port empty or 443, and nothing else. */
export function fixedAddress(text: string, protocol: string, hosts: readonly string[], path: string): URL | null {
  try {
    const parsed = new URL(text);
    const ok =
      parsed.protocol === protocol &&
      hosts.includes(parsed.hostname) &&
      (parsed.port === '' || parsed.port === '443') &&
      parsed.pathname === path &&
      parsed.username === '' &&
      parsed.password === '' &&
      parsed.search === '' &&
      parsed.hash === '' &&
      !text.includes('?') &&
      !text.includes('#');
    return ok ? parsed : null;
  } catch {
    return null;
  }
}

export function voiceRegionSignalingUrl(region: 'msk' | 'fi', url: string): string | null {
  if (url.length > 2048) return null;
  return fixedAddress(url, 'wss:', VOICE_REGION_HOSTS[region], '/')?.origin ?? null;
}

export const bigRevision = z.string().refine((text) => /^(?:0|[1-9]\d{0,18})$/.test(text) && BigInt(text) <= 9_223_372_036_854_775_807n);
const positiveBigRevision = bigRevision.refine((text) => text !== '0');
const channelRef = z.string().regex(/^[A-Za-z0-9_-]{1,100}$/);
const revision53 = safeInt(1);

export const voiceRegionConnectionSchema = z.strictObject({ region: voiceRegionIdSchema, generation: uuidSchema, revision: positiveBigRevision });
/** The plain part of a call's grant; its regional and recovery parts have schemas of their own, and how they fit together the grant reader checks. */
export const voiceGrantSchema = z.looseObject({ url: z.string().min(1), token: z.string().min(1), audioToken: z.string().optional() });
export const voiceCallSessionSchema = z.strictObject({
  connection: voiceRegionConnectionSchema,
  participantSid: z.string().regex(/^PA_[A-Za-z0-9_-]{1,100}$/),
});
export type VoiceCallSession = z.infer<typeof voiceCallSessionSchema>;
export function sameVoiceCallSession(a: VoiceCallSession | null | undefined, b: VoiceCallSession | null | undefined): boolean {
  return (
    !!a &&
    !!b &&
    a.connection.generation === b.connection.generation &&
    a.connection.region === b.connection.region &&
    a.participantSid === b.participantSid
  );
}

export const voicePageProofSchema = z.string().regex(/^[0-9a-f]{64}$/);
const trackSid = z.string().regex(/^TR_[A-Za-z0-9_-]{1,100}$/);
export const voiceSourcePublicationSchema = z.strictObject({
  revision: safeInt(0),
  trackSids: z.array(trackSid).max(2).refine((list) => new Set(list).size === list.length),
});
export const voiceProjectionCutSchema = z.strictObject({ realm: uuidSchema, revision: safeInt(0) });

export const voiceRouteNoticeSchema = z.strictObject({
  receipt: uuidSchema,
  channelId: channelRef,
  previous: voiceCallSessionSchema,
  next: voiceRegionConnectionSchema.nullable(),
});
export const voiceRouteReceiptSchema = z.strictObject({ receipt: uuidSchema, intent: z.literal('declined').optional() });

const ordinal = z.number().int().min(1).max(1024);
const remainingMs = z.number().int().min(0).max(30_000);
const personRef = z.string().regex(/^[A-Za-z0-9_-]{1,64}$/);

export const voiceDmInvitationSchema = z
  .strictObject({
    realmId: uuidSchema,
    callId: uuidSchema,
    invitationId: uuidSchema,
    deliveryId: uuidSchema,
    channelId: channelRef,
    callRevision: revision53,
    revision: revision53,
    ordinal,
    state: z.enum(['ringing', 'answered', 'declined', 'expired', 'ended', 'quiescent', 'unavailable']),
    deadlineMs: revision53,
    remainingMs,
    from: z.strictObject({ id: personRef, name: z.string().max(128), avatar: z.string().max(2048).nullable() }),
  })
  .refine((invitation) => invitation.revision >= invitation.callRevision);

export const voiceDmOutgoingSchema = z
  .strictObject({
    realmId: uuidSchema,
    callId: uuidSchema,
    claimId: uuidSchema,
    deliveryId: uuidSchema,
    channelId: channelRef,
    session: voiceCallSessionSchema,
    callRevision: revision53,
    revision: revision53,
    everAnswered: z.boolean(),
    ringing: z
      .array(z.strictObject({ id: personRef, ordinal, remainingMs }))
      .max(127)
      .refine((list) => new Set(list.map((entry) => entry.id)).size === list.length),
  })
  .refine((outgoing) => outgoing.revision >= outgoing.callRevision);

export const voiceDmRepeatRequestSchema = z.strictObject({
  nonce: uuidSchema,
  realmId: uuidSchema,
  callId: uuidSchema,
  claimId: uuidSchema,
  channelId: channelRef,
  target: personRef,
  session: voiceCallSessionSchema,
});
export const voiceDmRepeatResultSchema = z
  .strictObject({
    request: voiceDmRepeatRequestSchema,
    status: z.enum(['created', 'held', 'unavailable']),
    retryAfterMs: z.number().int().min(0).max(30_000),
  })
  .refine((result) => (result.status === 'held') === result.retryAfterMs > 0);

export const voiceDmContinuationSchema = z.strictObject({
  kind: z.literal('continue'),
  realmId: uuidSchema,
  callId: uuidSchema,
  claimId: uuidSchema,
  session: voiceCallSessionSchema,
});
export const voiceDmGrantRecoverySchema = z.strictObject({
  kind: z.literal('recover'),
  realmId: uuidSchema,
  grantId: uuidSchema,
  connection: voiceRegionConnectionSchema,
});
export const voiceDmCallExpectationSchema = z.union([
  z.strictObject({ realmId: uuidSchema, callId: uuidSchema, invitationId: uuidSchema, deliveryId: uuidSchema }),
  voiceDmContinuationSchema,
  voiceDmGrantRecoverySchema,
]);
export type VoiceDmCallExpectation = z.infer<typeof voiceDmCallExpectationSchema>;

const sameConnection = (a: z.infer<typeof voiceRegionConnectionSchema>, b: z.infer<typeof voiceRegionConnectionSchema>) =>
  a.generation === b.generation && a.region === b.region && a.revision === b.revision;

/** Whether two expectations name the same call to join, down to the connection revision. */
export function sameVoiceDmCallExpectation(a: VoiceDmCallExpectation | null | undefined, b: VoiceDmCallExpectation | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  const kindOf = (e: VoiceDmCallExpectation) => ('kind' in e ? e.kind : 'invitation');
  if (kindOf(a) !== kindOf(b) || a.realmId !== b.realmId) return false;
  if ('kind' in a && a.kind === 'recover') {
    const other = b as typeof a;
    return a.grantId === other.grantId && sameConnection(a.connection, other.connection);
  }
  if ('kind' in a && a.kind === 'continue') {
    const other = b as typeof a;
    return (
      a.callId === other.callId &&
      a.claimId === other.claimId &&
      sameVoiceCallSession(a.session, other.session) &&
      a.session.connection.revision === other.session.connection.revision
    );
  }
  const [x, y] = [a as { callId: string; invitationId: string; deliveryId: string }, b as { callId: string; invitationId: string; deliveryId: string }];
  return x.callId === y.callId && x.invitationId === y.invitationId && x.deliveryId === y.deliveryId;
}

export const CALL_END_ACTORS = [
  'button', 'notice', 'shell', 'media', 'kick', 'lost', 'removed', 'declined', 'alone', 'guild', 'channel', 'blocked', 'full',
  'native', 'switch', 'device', 'failed', 'account',
] as const;

export const audioIdentity = (base: string): string => `${base}~a`;
export function legOf(identity: string): { base: string; leg: 'page' | 'audio' | 'video' } {
  if (identity.length > 2 && identity.endsWith('~a')) return { base: identity.slice(0, -2), leg: 'audio' };
  if (identity.length > 2 && identity.endsWith('~v')) return { base: identity.slice(0, -2), leg: 'video' };
  return { base: identity, leg: 'page' };
}

// Participant attributes on the media server.
export const VIDEO_LEG_AWARE_ATTR = 'vleg';
export const VIDEO_LEG_AUDIO_ATTR = 'vlega';
export const VOICE_AUDIO_PARENT_ATTRIBUTE = 'quorin.parent_sid';
export const VOICE_PAGE_PROOF_ATTRIBUTE = 'quorin.page_proof';
type Attributes = Readonly<Record<string, string>> | undefined;
export const pageKnowsVideoLeg = (attributes: Attributes): boolean => attributes?.[VIDEO_LEG_AWARE_ATTR] === '1';
export const pageKnowsVideoLegAudio = (attributes: Attributes): boolean => pageKnowsVideoLeg(attributes) && attributes?.[VIDEO_LEG_AUDIO_ATTR] === '1';

// Media node capacity, shared with the service's admission of rooms.
export const ПОКАЗОВ_ЭКРАНА_В_КОМНАТЕ = 3;
export const ГОЛОС_ВХОДОВ_ЗА_ОКНО = 10;
export const ГОЛОС_ОКНО_ВХОДОВ_МС = 10_000;

export type ViewerMap = Readonly<Record<string, { gen: string; viewers: readonly string[] }>>;
type ViewerChange = { sharer: string; gen: string | null; viewers?: string[]; add?: string[]; del?: string[] };
const stringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === 'string') && new Set(value).size === value.length;

export function applyShareViewerChanges(current: ViewerMap, changes: unknown, replace: boolean): ViewerMap | null {
  if (!Array.isArray(changes)) return null;
  const seen = new Set<string>();
  const next: Record<string, { gen: string; viewers: readonly string[] }> = replace ? {} : { ...current };
  for (const raw of changes as ViewerChange[]) {
    if (raw === null || typeof raw !== 'object' || typeof raw.sharer !== 'string') return null;
    if (raw.gen !== null && typeof raw.gen !== 'string') return null;
    if (seen.has(raw.sharer)) return null;
    seen.add(raw.sharer);
    if ('viewers' in raw) {
      if ('add' in raw || 'del' in raw || !stringList(raw.viewers)) return null;
      if (raw.gen === null) {
        if (raw.viewers.length > 0) return null;
        delete next[raw.sharer];
      } else next[raw.sharer] = { gen: raw.gen, viewers: [...raw.viewers].sort() };
      continue;
    }
    const known = current[raw.sharer];
    const add = raw.add ?? [];
    const del = raw.del ?? [];
    if (replace || raw.gen === null || !known || known.gen !== raw.gen || !stringList(add) || !stringList(del)) return null;
    if (del.some((id) => !known.viewers.includes(id)) || add.some((id) => known.viewers.includes(id) || del.includes(id))) return null;
    next[raw.sharer] = { gen: raw.gen, viewers: [...known.viewers.filter((id) => !del.includes(id)), ...add].sort() };
  }
  return next;
}
