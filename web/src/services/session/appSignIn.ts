// Sign-in inside the desktop shell: the shell's own page asks for the separate login window, and
// the login window hands the fresh session back to the shell.
import { api } from '../api/apiClient';
import { apiBase, isShellOrigin } from '../api/serviceOrigins';
import { emit, emitQuietly, invoke, shellInternals } from '../bridge/nativeBridge';

declare global {
  interface Window {
    __QUOVAL_LOGIN_TRIP__?: unknown;
  }
}

const TRIP_KEY = 'quoval_app_login_trip';
const SIGN_IN_REQUIRED = new Set(['app sign-in required', 'unauthorized', 'session expired', 'session revoked']);

let cached: { trip: string; token: string } | null = null;
let running: Promise<boolean> | null = null;

function injectedTrip(): string | null {
  const trip = typeof window === 'undefined' ? undefined : window.__QUOVAL_LOGIN_TRIP__;
  return typeof trip === 'string' && trip !== '' ? trip : null;
}

export function isAppLoginTrip(): boolean {
  if (!shellInternals() || isShellOrigin()) return false;
  try {
    if (new URLSearchParams(location.search).get('app') === '1') {
      sessionStorage.setItem(TRIP_KEY, '1');
      return true;
    }
    return sessionStorage.getItem(TRIP_KEY) === '1';
  } catch {
    return false;
  }
}

async function fetchAppToken(): Promise<string | null> {
  const response = await api('/auth/app-token', {
    method: 'POST',
    headers: { 'x-quorin-login-window': '1', 'content-type': 'application/json' },
  });
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    body = null;
  }
  const record = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  if (response.status === 401 && typeof record.error === 'string' && SIGN_IN_REQUIRED.has(record.error)) {
    location.reload();
    return null;
  }
  if (!response.ok) return null;
  return typeof record.token === 'string' && record.token !== '' ? record.token : null;
}

async function finish(): Promise<boolean> {
  if (!isAppLoginTrip()) return false;
  const trip = injectedTrip();
  const internals = shellInternals();
  if (!internals) return false;
  try {
    const token = trip !== null && cached?.trip === trip ? cached.token : await fetchAppToken();
    if (token === null) return false;
    if (trip !== null) {
      cached = { trip, token };
      const done = (await invoke('finish_app_login', { token, trip })) === true;
      if (done) cached = null;
      return done;
    }
    await emit('app-token-store', token);
    await emit('app-logged-in');
    return true;
  } catch {
    return false;
  }
}

export function finishAppSignIn(): Promise<boolean> {
  running ??= finish().finally(() => {
    running = null;
  });
  return running;
}

export function requestAppLogin(): void {
  emitQuietly('app-login', apiBase());
}

export function reportUiOffline(): void {
  emitQuietly('ui-offline');
}
