// The account pages' requests. None throws; a failure carries the service's error code, and
// `unknown` marks a change whose outcome the page cannot know (no answer, a 5xx, an unreadable 2xx):
// such a change may have happened and is settled by reading the account again, never by repeating it.
import type { z } from 'zod';
import { api } from '../../../../services/api/apiClient';
import {
  accountRecordSchema,
  deletionStateSchema,
  emailChallengeSchema,
  mfaCodesSchema,
  mfaDisableSchema,
  mfaSecretSchema,
  passwordChangeSchema,
  revokeAnswerSchema,
  revokeOthersAnswerSchema,
  sessionsAnswerSchema,
} from '../../../../shared/wire/account';

export interface AccountFail {
  error: string;
  retryMs?: number;
  retryAfterMs?: number;
  quiet?: boolean;
  [key: string]: unknown;
}

export type AccountResult<T> = { ok: true; data: T } | { ok: false; fail: AccountFail; unknown: boolean };

const failed = <T>(error: string, unknown: boolean, body: Record<string, unknown> = {}): AccountResult<T> => ({ ok: false, fail: { ...body, error }, unknown });

function plainObject(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

async function bodyOf(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text === '' ? {} : JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** One request: a 2xx whose JSON fits `schema` is the data, anything else a failure. */
export async function accountCall<S extends z.ZodType>(path: string, schema: S, init: RequestInit = {}): Promise<AccountResult<z.infer<S>>> {
  const method = init.method ?? 'GET';
  const request: RequestInit = method === 'GET' ? init : { ...init, headers: { 'content-type': 'application/json' }, body: init.body ?? '{}' };
  let response: Response;
  try {
    response = await api(path, request);
  } catch {
    return failed('network', true);
  }
  const body = await bodyOf(response);
  if (!response.ok) {
    const refusal = plainObject(body);
    if (refusal && typeof refusal.error === 'string') return failed(refusal.error, response.status >= 500, refusal);
    return failed(`http_${response.status}`, response.status >= 500);
  }
  const checked = schema.safeParse(body ?? null);
  return checked.success ? { ok: true, data: checked.data } : failed('invalid-response', true);
}

const post = (body: Record<string, unknown> = {}): RequestInit => ({ method: 'POST', body: JSON.stringify(body) });

export const readAccount = (signal?: AbortSignal) => accountCall('/api/account', accountRecordSchema, { signal, cache: 'no-store' });
export const changePassword = (current: string, next: string) => accountCall('/api/account/password', passwordChangeSchema, post({ current, next }));
export const emailChallenge = () => accountCall('/api/account/email/challenge', emailChallengeSchema, post());
export const changeEmail = (email: string, password: string, code: string) => accountCall('/api/account/email', emailChallengeSchema, post({ email, password, code }));
export const mfaInit = (password: string) => accountCall('/api/account/mfa/init', mfaSecretSchema, post({ password }));
export const mfaEnable = (code: string) => accountCall('/api/account/mfa/enable', mfaCodesSchema, post({ code }));
export const mfaDisable = (password: string, code: string) => accountCall('/api/account/mfa/disable', mfaDisableSchema, post({ password, code }));
export const mfaRecovery = (password: string, code: string) => accountCall('/api/account/mfa/recovery', mfaCodesSchema, post({ password, code }));
export const readDeletion = () => accountCall('/api/account/deletion', deletionStateSchema);

/** Asks for deletion; an empty password or code is left out. */
export const requestDeletion = (password: string, code: string) =>
  accountCall('/api/account/deletion', revokeAnswerSchema, post({ ...(password ? { password } : {}), ...(code ? { code } : {}) }));
export const cancelDeletion = () => accountCall('/api/account/deletion', revokeAnswerSchema, { method: 'DELETE' });
export const readSessions = (signal?: AbortSignal) => accountCall('/api/account/sessions', sessionsAnswerSchema, { signal });
export const revokeSession = (id: string) => accountCall(`/api/account/sessions/${encodeURIComponent(id)}`, revokeAnswerSchema, { method: 'DELETE' });
export const revokeOtherSessions = () => accountCall('/api/account/sessions/revoke-others', revokeOthersAnswerSchema, post());
