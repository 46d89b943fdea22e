// The login-name change: its two requests (change and fence), read with a hard size and time
// limit, and the rules that turn an answer, a check or a fence into acknowledged, cancelled,
// refused or unknown against the operation that was sent.
import { api } from '../../../../services/api/apiClient';
import { usernameSchema } from '../../../../shared/accountRules';
import { accountRecordSchema, usernameAnswerSchema, usernameChangeSchema, type UsernameChange } from '../../../../shared/wire/account';
import type { UsernameOperation } from '../../../../store/session';
import { readBody } from '../../../chat';

export const USERNAME_TIMEOUT_MS = 12_000;
export const CHECK_SPACING_MS = 2_000;
const BODY_LIMIT = 8192;
const MAX_VERSION = 2147483647;

/** An answer's status and JSON body; status 0 when none came, or it was too long or unreadable. */
export interface Answer {
  status: number;
  body?: unknown;
}

export type ChangeOutcome =
  | { kind: 'acknowledged'; username: string; policy: UsernameChange }
  | { kind: 'cancelled' }
  | { kind: 'refused'; error: string; retryMs: number }
  | { kind: 'unknown' };

/** Sends one of the three requests: JSON, no redirects, 12 s, at most 8192 bytes of strict UTF-8. */
export async function usernameRequest(path: string, body: Record<string, unknown> | null, signal?: AbortSignal): Promise<Answer> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), USERNAME_TIMEOUT_MS);
  signal?.addEventListener('abort', () => controller.abort(), { once: true });
  try {
    const response = await api(path, {
      method: body ? 'POST' : 'GET',
      headers: { 'content-type': 'application/json' },
      redirect: 'error',
      cache: 'no-store',
      signal: controller.signal,
      ...(body ? { body: JSON.stringify(body) } : {}),
    });
    const bytes = await readBody(response, { maxBytes: BODY_LIMIT, signal: controller.signal, тишинаМс: USERNAME_TIMEOUT_MS });
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return { status: response.status, body: JSON.parse(text) };
  } catch {
    return { status: 0 };
  } finally {
    clearTimeout(timer);
  }
}

export const REFUSALS: ReadonlyMap<string, string | null> = new Map([
  ['username taken', 'Этот логин занят или временно зарезервирован. Выберите другой.'],
  ['username changed', 'Данные аккаунта изменились. Проверьте текущий логин перед новой сменой.'],
  ['username cancelled', 'Поздняя смена уже запрещена. Обновите данные аккаунта.'],
  ['username busy', 'Аккаунт сейчас обновляется. Подождите немного и повторите попытку.'],
  ['username pending', 'Дождитесь завершения текущей проверки.'],
  ['username mfa required', 'Подтвердите смену кодом второго фактора.'],
  ['invalid username change', 'От 3 до 32 символов: латинские буквы, цифры и _. Первый символ — буква.'],
  ['username unauthorized', 'Сеанс больше не действует. Войдите снова.'],
  ['username restricted', 'Сейчас аккаунту недоступна смена логина. Проверьте его статус в настройках.'],
  ['username email verification required', 'Сначала подтвердите почту аккаунта.'],
  ['username cooldown', 'Недавно вы уже меняли логин. Следующее доступное время указано ниже.'],
  // These take the account refusal texts.
  ...['not a local account', 'forbidden', 'unauthorized', 'bad password', 'bad code', 'too many attempts', 'too-fast'].map((code) => [code, null] as const),
]);
/** Refusals after which the shown account data must be read again before another change. */
export const NEEDS_REFRESH = new Set(['username changed', 'username cancelled', 'username cooldown']);
const FENCE_REFUSALS = new Set(['username busy', 'username restricted', 'username unauthorized', 'unauthorized', 'forbidden', 'too-fast']);

function objectOf(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

const waitOf = (body: Record<string, unknown>) => {
  for (const value of [body.retryMs, body.retryAfterMs]) if (typeof value === 'number' && Number.isFinite(value) && value > 0) return value;
  return 0;
};

/** The policy an accepted change answer stands for, or null when it is not one. */
function acceptedChange(body: unknown, operation: UsernameOperation, policy: UsernameChange): ChangeOutcome | null {
  const answer = usernameAnswerSchema.safeParse(body);
  if (!answer.success) return null;
  const { outcome, username, version, operationId, nextAllowedAt } = answer.data;
  if (outcome !== 'changed' || username !== operation.target || version !== operation.expectedVersion + 1 || operationId !== operation.operationId || !nextAllowedAt) return null;
  return {
    kind: 'acknowledged',
    username,
    policy: { ...policy, version, lastOperationId: operationId, lastOutcome: 'changed', nextAllowedAt, available: version < MAX_VERSION && policy.available },
  };
}

function refusalOf(answer: Answer, codes: (code: string) => boolean): ChangeOutcome | null {
  if (answer.status < 400 || answer.status >= 500) return null;
  const body = objectOf(answer.body);
  const error = body?.error;
  return typeof error === 'string' && codes(error) ? { kind: 'refused', error, retryMs: waitOf(body!) } : null;
}

export function classifyChange(answer: Answer, operation: UsernameOperation, policy: UsernameChange): ChangeOutcome {
  if (answer.status >= 200 && answer.status < 300) return acceptedChange(answer.body, operation, policy) ?? { kind: 'unknown' };
  return refusalOf(answer, (code) => REFUSALS.has(code)) ?? { kind: 'unknown' };
}

export function classifyFence(answer: Answer, operation: UsernameOperation, policy: UsernameChange): ChangeOutcome {
  if (answer.status >= 200 && answer.status < 300) {
    const accepted = acceptedChange(answer.body, operation, policy);
    if (accepted) return accepted;
    const parsed = usernameAnswerSchema.safeParse(answer.body);
    if (!parsed.success || parsed.data.operationId !== operation.operationId) return { kind: 'unknown' };
    const { outcome, version, username, nextAllowedAt } = parsed.data;
    if (outcome === 'cancelled' && version === operation.expectedVersion + 1 && username !== undefined && nextAllowedAt !== undefined) return { kind: 'cancelled' };
    if (outcome === 'superseded' && version > operation.expectedVersion) return { kind: 'refused', error: 'username changed', retryMs: 0 };
    return { kind: 'unknown' };
  }
  return refusalOf(answer, (code) => FENCE_REFUSALS.has(code)) ?? { kind: 'unknown' };
}

/** A check: the account record read again tells what became of the operation. */
export function classifyCheck(answer: Answer, operation: UsernameOperation): ChangeOutcome {
  if (answer.status !== 200) return { kind: 'unknown' };
  const record = accountRecordSchema.safeParse(answer.body);
  const policy = record.success ? usernameChangeSchema.safeParse(record.data.usernameChange) : null;
  if (!record.success || !policy?.success) return { kind: 'unknown' };
  const change = policy.data;
  const next = operation.expectedVersion + 1;
  const same = change.lastOperationId === operation.operationId && change.version === next;
  if (same && change.lastOutcome === 'changed' && record.data.username === operation.target && change.nextAllowedAt) {
    return { kind: 'acknowledged', username: operation.target, policy: change };
  }
  if (same && change.lastOutcome === 'cancelled' && usernameSchema.safeParse(record.data.username).success) return { kind: 'cancelled' };
  if (change.version > operation.expectedVersion) return { kind: 'refused', error: 'username changed', retryMs: 0 };
  return { kind: 'unknown' };
}
