// The account pages' answers: the account record, its login-name policy, the sessions list and the
// two-factor answers, each accepted whole or not at all.
import { z } from 'zod';
import { formatRecoveryCode, usernameSchema } from '../accountRules';
import { RECOVERY_CODE_DIGITS } from '../limits';
import { safeInt } from './common';

const MAX_VERSION = 2147483647;
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;
const parseableDate = z.string().refine((text) => Number.isFinite(Date.parse(text)), 'not a date');

export const usernameChangeSchema = z.object({
  available: z.boolean(),
  version: safeInt(0, MAX_VERSION),
  lastOperationId: z.string().regex(UUID_V4).nullable(),
  lastOutcome: z.enum(['changed', 'cancelled']).nullable(),
  nextAllowedAt: parseableDate.pipe(z.string().max(32)).nullable(),
  cooldownHours: z.literal(24),
  reservedDays: z.literal(30),
});
export type UsernameChange = z.infer<typeof usernameChangeSchema>;

/** The account record; a policy that fails its own rules only means no login change is offered. */
export const accountRecordSchema = z.object({
  provider: z.enum(['local', 'steam']),
  username: z.string().nullable(),
  email: z.string().nullable(),
  pendingEmail: z.string().nullable(),
  emailVerified: z.boolean(),
  mfaEnabled: z.boolean(),
  recoveryCodesLeft: safeInt(0),
  usernameChange: z.unknown().optional(),
  // When the password last changed: how a change whose answer was lost is settled.
  passwordChangedAt: parseableDate.nullable().optional(),
});
export type AccountRecord = z.infer<typeof accountRecordSchema>;

export const MAX_SESSION_ROWS = 50;

export const sessionRowSchema = z.object({
  id: z.string().regex(/^[0-9a-f]{32}$/),
  client: z.enum(['web', 'app']),
  agent: z.string().nullable(),
  ip: z.string().nullable(),
  current: z.boolean(),
  createdAt: parseableDate,
  lastSeenAt: parseableDate,
});
export type SessionRow = z.infer<typeof sessionRowSchema>;

export const sessionsAnswerSchema = z
  .object({ sessions: z.array(sessionRowSchema).max(MAX_SESSION_ROWS), ещё: z.boolean().optional() })
  .refine(({ sessions }) => new Set(sessions.map((row) => row.id)).size === sessions.length, 'duplicate session id')
  .refine(({ sessions }) => sessions.filter((row) => row.current).length <= 1, 'more than one current session');

export const revokeAnswerSchema = z.object({ ok: z.literal(true) });
export const revokeOthersAnswerSchema = z.object({ ok: z.literal(true), revoked: safeInt(0) });

function uriHoldsSecret(uri: string, secret: string): boolean {
  let url: URL;
  try {
    url = new URL(uri);
  } catch {
    return false;
  }
  const secrets = url.searchParams.getAll('secret');
  return url.protocol === 'otpauth:' && url.host === 'totp' && secrets.length === 1 && secrets[0] === secret;
}

export const mfaSecretSchema = z
  .object({ secret: z.string().regex(/^[A-Z2-7]{32}$/), uri: z.string() })
  .refine(({ secret, uri }) => uriHoldsSecret(uri, secret), 'uri does not carry the secret');

const recoveryCodeSchema = z
  .string()
  .length(14)
  .refine((code) => {
    const digits = code.replace(/\D/g, '');
    return digits.length === RECOVERY_CODE_DIGITS && formatRecoveryCode(digits) === code;
  }, 'not a recovery code');

export const mfaCodesSchema = z.object({
  ok: z.literal(true),
  codes: z
    .array(recoveryCodeSchema)
    .length(10)
    .refine((codes) => new Set(codes).size === codes.length, 'duplicate code'),
});

export const mfaDisableSchema = z.object({ ok: z.literal(true) });

/** A login-name change or resolve answer; the page compares it with the operation it sent. */
export const usernameAnswerSchema = z.object({
  ok: z.literal(true),
  outcome: z.enum(['changed', 'cancelled', 'superseded']),
  username: usernameSchema.optional(),
  version: safeInt(0, MAX_VERSION),
  operationId: z.string().regex(UUID_V4),
  nextAllowedAt: parseableDate.nullable().optional(),
});

export const deletionStateSchema = z.object({
  days: safeInt(0, 3650),
  ownedGuilds: z
    .array(
      z.object({
        id: z.string().min(1).max(64),
        name: z.string().max(200),
        members: safeInt(0),
        candidates: z.array(z.object({ steamId64: z.string().min(1).max(64), name: z.string().max(200) })).max(200),
      }),
    )
    .max(200),
});
export type DeletionState = z.infer<typeof deletionStateSchema>;

export const emailChallengeSchema = z.object({ ok: z.literal(true), skipped: z.boolean().optional() });
export const passwordChangeSchema = z.object({ ok: z.literal(true), revoked: safeInt(0).optional() });
