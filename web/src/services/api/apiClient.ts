// The one door through which every HTTP request of the page reaches the service.
import { WEB_CLIENT_CAPABILITIES } from '../../shared/limits';
import { takeLandingProbe } from '../router/landingProbe';
import { ADMIN_GRANT_CODES, dropAdminGrant, lookupAdminGrant, type AdminGrantReason } from './adminGrant';
import { currentAppToken, makeTokenTicket, renewAppToken, tokenLifetime, type RenewalOutcome } from './appTokenBridge';
import { registered, type OwnerHandler, type SessionOwner } from './handlers';
import { срокОтвета } from './retryAfter';
import { anchorServerClock } from './serverClock';
import { resolveApiUrl } from './serviceOrigins';
import { сложитьСигналы } from './signals';

export interface RequestContext {
  owner: SessionOwner | null;
  current: () => boolean;
  unauthorized: OwnerHandler | null;
  suspended: OwnerHandler | null;
  renewal: 'none' | RenewalOutcome;
  callbackUnknown: boolean;
}

export interface RequestOutcome {
  ok: boolean;
  status: number;
  json(): Promise<unknown>;
  ждатьМс: number;
  имяЗапроса: string | null;
  отказ: Record<string, unknown> | null;
  почему?: 'истекло' | 'нет-связи';
}

export interface ApiOptions {
  retry?: boolean;
  onHeaders?: (head: { status: number; ждатьМс: number }) => void;
}

const RETRIED_STATUSES = new Set([502, 503, 504]);
const RETRY_DELAYS_MS = [300, 900];
const ATTEMPTS = 3;
const LIMIT_MS = 20_000;
const RAW_BODY_LIMIT_MS = 200_000;
const CHANGING_METHODS = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);
const GRANT_PATH = '/api/admin/access';

const contexts = new WeakMap<Response, RequestContext>();

export function requestContextOf(response: Response): RequestContext | null {
  return contexts.get(response) ?? null;
}

function isGrantPath(path: string): boolean {
  return path === GRANT_PATH || path.startsWith(`${GRANT_PATH}/`);
}

function originOf(url: string): string | null {
  try {
    return new URL(url, typeof location === 'undefined' ? undefined : location.href).origin;
  } catch {
    return null;
  }
}

function isRawBody(body: unknown): boolean {
  if (body === null || body === undefined || typeof body === 'string') return false;
  if (typeof FormData !== 'undefined' && body instanceof FormData) return true;
  if (typeof Blob !== 'undefined' && body instanceof Blob) return true;
  if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return true;
  return typeof ReadableStream !== 'undefined' && body instanceof ReadableStream;
}

function timeoutError(): Error {
  const error = new Error('timed out');
  error.name = 'TimeoutError';
  return error;
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** One attempt under its own time limit; the timer stops once the response head is in. */
async function attempt(url: string, init: RequestInit, limitMs: number): Promise<Response> {
  const timer = new AbortController();
  let timedOut = false;
  const handle = setTimeout(() => {
    timedOut = true;
    timer.abort(timeoutError());
  }, limitMs);
  try {
    return await fetch(url, { ...init, signal: сложитьСигналы(init.signal, timer.signal) });
  } catch (error) {
    // Engines differ in what an aborted fetch rejects with; the timer knows whether it fired.
    if (timedOut && !init.signal?.aborted) throw timeoutError();
    throw error;
  } finally {
    clearTimeout(handle);
  }
}

async function sendWithRetry(url: string, init: RequestInit, retry: boolean): Promise<Response> {
  const method = (init.method ?? 'GET').toUpperCase();
  const retryable = retry && (method === 'GET' || method === 'HEAD');
  const limitMs = isRawBody(init.body) ? RAW_BODY_LIMIT_MS : LIMIT_MS;
  for (let n = 0; ; n += 1) {
    const last = n === ATTEMPTS - 1;
    try {
      const response = await attempt(url, init, limitMs);
      if (!retryable || last || !RETRIED_STATUSES.has(response.status) || response.headers.has('retry-after')) {
        return response;
      }
    } catch (error) {
      const name = (error as { name?: unknown } | null)?.name;
      if (name === 'AbortError' || name === 'TimeoutError' || !retryable || last) throw error;
    }
    await sleep(Math.round(RETRY_DELAYS_MS[n] * (0.6 + 0.8 * Math.random())));
  }
}

function headerRecord(headers: HeadersInit | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  if (!headers) return out;
  new Headers(headers).forEach((value, name) => {
    out[name.toLowerCase()] = value;
  });
  return out;
}

async function readErrorCode(response: Response): Promise<unknown> {
  try {
    const body: unknown = JSON.parse(await response.text());
    return body && typeof body === 'object' ? (body as { error?: unknown }).error : undefined;
  } catch {
    return undefined;
  }
}

/** Sends a request to the service; throws when no answer came. */
export async function api(path: string, init?: RequestInit, options?: ApiOptions): Promise<Response> {
  if (path === '/auth/me' && init === undefined) {
    const probe = takeLandingProbe();
    if (probe) return probe;
  }

  const factory = registered.ownerFactory;
  const owner = factory ? factory(path) : null;
  const ticket = makeTokenTicket();
  const lifetimeAtStart = tokenLifetime();
  const baseUrl = resolveApiUrl('/');
  const url = resolveApiUrl(path);

  const headers = headerRecord(init?.headers);
  headers['x-quoval-caps'] = WEB_CLIENT_CAPABILITIES.join(',');
  const callerAuthorization = 'authorization' in headers;
  const baseOrigin = originOf(baseUrl);
  const sameService = baseOrigin !== null && originOf(url) === baseOrigin;
  const carriesSession = currentAppToken() !== null || (!callerAuthorization && init?.credentials !== 'omit');

  let responseOnBase: boolean | null = null;
  const current = () =>
    owner !== null &&
    registered.ownerFactory === factory &&
    owner.current() &&
    tokenLifetime() === lifetimeAtStart &&
    resolveApiUrl('/') === baseUrl &&
    sameService &&
    responseOnBase !== false &&
    carriesSession;
  const context: RequestContext = {
    owner: owner ? { ...owner, current } : null,
    current,
    unauthorized: registered.unauthorized,
    suspended: registered.suspended,
    renewal: 'none',
    callbackUnknown: false,
  };

  const grant = path.startsWith('/api/admin/') ? lookupAdminGrant(baseUrl) : null;
  delete headers['x-quorin-admin-mfa'];
  const token = currentAppToken();
  if (token !== null) headers.authorization = `Bearer ${token}`;
  if (grant !== null) headers['X-QUORIN-Admin-MFA'] = grant;

  let body = init?.body;
  if (typeof body === 'string' && !('content-type' in headers)) headers['content-type'] = 'application/json';
  const method = (init?.method ?? 'GET').toUpperCase();
  if (
    (body === undefined || body === null || body === '') &&
    (headers['content-type'] ?? '').startsWith('application/json') &&
    CHANGING_METHODS.has(method)
  ) {
    body = '{}';
  }

  const response = await sendWithRetry(
    url,
    { ...init, headers, body, credentials: init?.credentials ?? 'include' },
    options?.retry !== false,
  );

  const finalUrl = response.url === '' ? url : response.url;
  responseOnBase = originOf(finalUrl) === baseOrigin;
  if (resolveApiUrl('/') === baseUrl && sameService && responseOnBase) {
    anchorServerClock(response.headers.get('date'));
  }
  contexts.set(response, context);

  const fresh = response.headers.get('x-quoval-token');
  if (fresh !== null && current()) {
    context.renewal = await renewAppToken(ticket, fresh, current);
  }

  if (
    response.status === 403 &&
    path.startsWith('/api/admin/') &&
    !isGrantPath(path) &&
    owner?.authenticated &&
    current()
  ) {
    const code = await readErrorCode(response.clone());
    if (
      current() &&
      typeof code === 'string' &&
      (ADMIN_GRANT_CODES as readonly string[]).includes(code) &&
      grant !== null &&
      lookupAdminGrant(baseUrl) === grant
    ) {
      dropAdminGrant(code as AdminGrantReason);
    }
  }

  if (
    response.status === 401 &&
    !path.startsWith('/auth/') &&
    !isGrantPath(path) &&
    owner?.authenticated &&
    current() &&
    context.unauthorized !== null &&
    context.unauthorized === registered.unauthorized
  ) {
    try {
      await context.unauthorized(context.owner as SessionOwner);
    } catch {
      context.callbackUnknown = true;
    }
  }
  return response;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

async function readJson(response: Response): Promise<unknown> {
  try {
    return parseJson(await response.text());
  } catch {
    return null;
  }
}

function plainObject(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

/** Like `api`, but never throws: the answer, or the lack of one, as a plain outcome. */
export async function запрос(path: string, init?: RequestInit, options?: ApiOptions): Promise<RequestOutcome> {
  let response: Response;
  try {
    response = await api(path, init, options);
  } catch (error) {
    const timedOut = (error as { name?: unknown } | null)?.name === 'TimeoutError';
    return {
      ok: false,
      status: 0,
      почему: timedOut ? 'истекло' : 'нет-связи',
      json: () => Promise.resolve(null),
      ждатьМс: 0,
      имяЗапроса: null,
      отказ: null,
    };
  }
  const ждатьМс = срокОтвета(response);
  const имяЗапроса = response.headers.get('x-request-id');
  try {
    options?.onHeaders?.({ status: response.status, ждатьМс });
  } catch {
    // A listener's failure is its own; the outcome still goes to the caller.
  }
  if (response.ok) {
    let parsed: Promise<unknown> | null = null;
    return {
      ok: true,
      status: response.status,
      json: () => (parsed ??= readJson(response)),
      ждатьМс,
      имяЗапроса,
      отказ: null,
    };
  }
  const body = await readJson(response);
  const отказ = plainObject(body);
  if (response.status === 403 && отказ?.error === 'suspended' && !path.startsWith('/auth/')) {
    const context = requestContextOf(response);
    if (
      context?.owner?.authenticated &&
      context.current() &&
      context.suspended !== null &&
      context.suspended === registered.suspended
    ) {
      try {
        await context.suspended(context.owner);
      } catch {
        context.callbackUnknown = true;
      }
    }
  }
  if (response.status === 403 && отказ?.error === 'item-off-shelf') {
    try {
      registered.offShelf?.();
    } catch {
      // The shop's own failure does not change the outcome.
    }
  }
  return {
    ok: false,
    status: response.status,
    json: () => Promise.resolve(body),
    ждатьМс,
    имяЗапроса,
    отказ,
  };
}
