// A stubbed service for the account pages' tests: routes by method and path, a signed-in local
// account, and the toasts the pages showed.
import { vi } from 'vitest';
import { useStreamerMode } from '../../../../services/cache/streamerMode';
import { sessionCore } from '../../../../services/session/sessionCore';
import { useSession } from '../../../../services/session/useSession';
import { initialAppState, useApp } from '../../../../store/core/useApp';
import { setUsernameOperation, useAccountSecurity } from '../../../../store/session';

export const ME = '76561198000000001';

export type Route = (body: Record<string, unknown>, signal: AbortSignal | null) => Response | Promise<Response>;

export const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });

/** An answer that never comes; the request ends only when it is aborted. */
export const never: Route = (_, signal) =>
  new Promise((_resolve, reject) => signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')), { once: true }));

export const accountRecord = (change: Record<string, unknown> = {}) => ({
  provider: 'local',
  username: 'alice',
  email: 'alice@example.test',
  pendingEmail: null,
  emailVerified: true,
  mfaEnabled: false,
  recoveryCodesLeft: 0,
  passwordChangedAt: '2026-12-01T10:00:00.000Z',
  usernameChange: { available: true, version: 0, lastOperationId: null, lastOutcome: null, nextAllowedAt: null, cooldownHours: 24, reservedDays: 30 },
  ...change,
});

export const service = {
  routes: new Map<string, Route>(),
  sent: [] as { key: string; body: Record<string, unknown> }[],
};

export function route(key: string, handler: Route): void {
  service.routes.set(key, handler);
}

export function setUpService(): void {
  service.routes = new Map<string, Route>([
    ['GET /api/account', () => json(accountRecord())],
    ['GET /api/account/sessions', () => json({ sessions: [] })],
    ['GET /api/me/standing', () => json({ error: 'not-found' }, 404)],
  ]);
  service.sent = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string | URL, init: RequestInit = {}) => {
      const key = `${init.method ?? 'GET'} ${new URL(String(url), 'http://localhost').pathname}`;
      const body = typeof init.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : {};
      service.sent.push({ key, body });
      const handler = service.routes.get(key);
      if (!handler) return json({ error: 'not-found' }, 404);
      return handler(body, init.signal ?? null);
    }),
  );
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', provider: 'local', settings: {} } });
  useApp.setState({ ...initialAppState() });
  useAccountSecurity.setState({ mutation: null, clipboard: false, revision: 0, changedActor: null });
  setUsernameOperation(null);
  useStreamerMode.setState({ accountId: ME, enabled: false, saveError: false });
}

export const toastTexts = () => useApp.getState().toasts.map((toast) => toast.preview);
export const sentTo = (key: string) => service.sent.filter((entry) => entry.key === key);
