// Linking this device to the sibling music service: a prepared consent address with a secret
// verifier and a random state, then waiting for the return page's code and exchanging it.
import { useEffect } from 'react';
import { create } from 'zustand';
import { isDesktopShell } from '../bridge/nativeBridge';
import { openExternal } from '../desktop/desktopActions';
import { captureSessionOwner, useSession } from '../session/useSession';
import { vorlaLinkRefusalText } from '../refusals/communityRefusalTexts';
import { apiBase } from '../api/serviceOrigins';
import { vorlaConfig } from './vorlaConfig';
import { announceVorlaLink, captureVorlaBinding, postVorlaLink, saveVorlaSession } from './vorlaSession';

export type LinkFailure = 'срок' | 'отказ' | 'сеть' | 'занято' | 'часто' | 'окно';
export type LinkPhase = 'idle' | 'waiting' | 'exchanging';

export const useVorlaLink = create<{ url: string | null; phase: LinkPhase; failure: LinkFailure | null; waitMin: number }>(() => ({ url: null, phase: 'idle', failure: null, waitMin: 1 }));

const LINK_LIFE_MS = 10 * 60_000;
const ATTEMPT_MS = 3 * 60_000;
const BINDING_ID = /^[A-Za-z0-9_-]{43}$/;

interface Prepared {
  verifier: string;
  state: string;
  origin: string;
  device: string;
  madeAt: number;
  current: () => boolean;
}
let prepared: Prepared | null = null;
let preparing = false;
let attempt: { stop: () => void } | null = null;

const base64url = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
const randomText = (size: number) => base64url(crypto.getRandomValues(new Uint8Array(size)));

async function challengeOf(verifier: string): Promise<string> {
  return base64url(new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier))));
}

function guardNow(): () => boolean {
  const [owner, link] = [captureSessionOwner(), captureVorlaBinding()];
  return () => owner() && link();
}

/** Makes the consent address when none younger than ten minutes is waiting. */
export async function prepareVorlaLink(now = Date.now()): Promise<void> {
  const config = vorlaConfig();
  if (!config || preparing || useVorlaLink.getState().phase !== 'idle') return;
  if (prepared && prepared.current() && now - prepared.madeAt < LINK_LIFE_MS) return;
  preparing = true;
  const current = guardNow();
  try {
    const verifier = randomText(32);
    const state = randomText(24);
    const origin = isDesktopShell() ? new URL(apiBase()).origin : location.origin;
    const challenge = await challengeOf(verifier);
    if (!current()) return;
    prepared = { verifier, state, origin, device: config.device, madeAt: now, current };
    const url = `${config.site}/connect/quorin?link=quorin&challenge=${challenge}&state=${state}&return=${encodeURIComponent(origin)}`;
    useVorlaLink.setState({ url });
  } finally {
    preparing = false;
  }
}

function end(failure: LinkFailure | null, waitMin = 1) {
  attempt?.stop();
  attempt = null;
  useVorlaLink.setState({ phase: 'idle', failure, waitMin: Math.max(1, waitMin), url: null });
  void prepareVorlaLink();
}

const minutesOf = (body: unknown) => {
  const raw = body as { retryAfterMs?: unknown; error?: { retryAfterMs?: unknown } } | null;
  const ms = raw?.error?.retryAfterMs ?? raw?.retryAfterMs;
  return typeof ms === 'number' && Number.isFinite(ms) ? Math.max(1, Math.ceil(ms / 60_000)) : 1;
};

function refusalOf(status: number): LinkFailure | null {
  if (status === 404) return 'занято';
  if (status === 410) return 'отказ';
  return status === 429 ? 'часто' : null;
}

/** Runs the link the prepared address starts; the page opened it in a window (or the shell in the browser). */
export function runVorlaLink(now = Date.now): void {
  if (!prepared || !prepared.current() || attempt) return;
  const link: Prepared = prepared;
  prepared = null;
  useVorlaLink.setState({ phase: 'waiting', failure: null });
  const startedAt = now();
  let bindingId: string | null = null;
  let failures = 0;
  let took = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let busy = false;
  let over = false;
  const live = () => !over && link.current();

  const disconnect = () => bindingId && postVorlaLink('/api/vorla/link/disconnect', { device: link.device, bindingId }).catch(() => undefined);
  const fail = (failure: LinkFailure, minutes = 1) => {
    void disconnect();
    end(failure, minutes);
  };

  const refused = async (response: Response): Promise<boolean> => {
    const failure = refusalOf(response.status);
    if (!failure) return false;
    fail(failure, failure === 'часто' ? minutesOf(await response.json().catch(() => null)) : 1);
    return true;
  };

  async function exchange(code: string) {
    useVorlaLink.setState({ phase: 'exchanging' });
    const response = await postVorlaLink('/api/vorla/link/exchange', { device: link.device, bindingId, state: link.state, code, verifier: link.verifier }).catch(() => null);
    if (over) return;
    if (!link.current()) {
      if (response?.ok) void disconnect();
      return;
    }
    if (!response) return fail('сеть');
    if (await refused(response)) return;
    if (!response.ok) return fail(response.status >= 500 ? 'занято' : 'отказ');
    if (!saveVorlaSession(await response.json().catch(() => null), link.current)) return fail('отказ');
    announceVorlaLink();
    end(null);
  }

  async function poll() {
    if (!live() || busy || took) return;
    busy = true;
    try {
      if (now() - startedAt >= ATTEMPT_MS) return fail('срок');
      if (!bindingId) {
        const response = await postVorlaLink('/api/vorla/link/start', { device: link.device, state: link.state, origin: link.origin }).catch(() => null);
        if (!live()) return;
        if (response && (await refused(response))) return;
        const id = response?.ok ? ((await response.json().catch(() => null)) as { bindingId?: unknown } | null)?.bindingId : null;
        if (typeof id === 'string' && BINDING_ID.test(id)) bindingId = id;
        else if (++failures > 4) return fail('сеть');
      }
      if (bindingId) {
        const response = await postVorlaLink('/api/vorla/link/take', { state: link.state }).catch(() => null);
        if (!live()) return;
        if (response && (await refused(response))) return;
        const body = response?.ok ? ((await response.json().catch(() => null)) as { code?: unknown; denied?: unknown } | null) : null;
        if (body?.denied === true) {
          took = true;
          return fail('отказ');
        }
        if (typeof body?.code === 'string') {
          took = true;
          return void (await exchange(body.code));
        }
        if (!response?.ok) failures += 1;
      }
    } finally {
      busy = false;
    }
    if (!live() || took) return;
    const elapsed = now() - startedAt;
    timer = setTimeout(poll, failures <= 4 ? 500 : elapsed < 20_000 ? 2000 : 5000);
  }

  const soon = () => {
    if (timer !== null) clearTimeout(timer);
    void poll();
  };
  const onVisible = () => document.visibilityState === 'visible' && soon();
  document.addEventListener('visibilitychange', onVisible);
  window.addEventListener('focus', soon);
  attempt = {
    stop: () => {
      over = true;
      if (timer !== null) clearTimeout(timer);
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('focus', soon);
    },
  };
  cancelCurrent = () => {
    void disconnect();
    end(null);
  };
  void poll();
}

let cancelCurrent: (() => void) | null = null;

export function cancelVorlaLink(): void {
  const cancel = cancelCurrent;
  cancelCurrent = null;
  cancel?.();
}

/** Drops every attempt and preparation: sign-out, another user, a session that left. */
export function resetVorlaLink(): void {
  attempt?.stop();
  attempt = null;
  prepared = null;
  cancelCurrent = null;
  useVorlaLink.setState({ url: null, phase: 'idle', failure: null, waitMin: 1 });
}

/** The "Подключить" anchor's properties and the flow's state, preparing a link while shown. */
export function useVorlaLinkFlow() {
  const { url, phase, failure, waitMin } = useVorlaLink();
  useEffect(() => {
    if (phase === 'idle') void prepareVorlaLink();
  }, [phase]);
  const ready = url !== null && phase === 'idle';
  return {
    link: {
      href: ready ? url : undefined,
      target: '_blank',
      rel: 'noopener noreferrer',
      'aria-disabled': ready ? undefined : true,
      tabIndex: ready ? undefined : -1,
      onClick: (event: { preventDefault(): void }) => {
        if (!ready) return event.preventDefault();
        if (isDesktopShell()) {
          event.preventDefault();
          openExternal(url);
        }
        runVorlaLink();
      },
    },
    phase,
    failure,
    failureText: failure ? vorlaLinkRefusalText(failure, waitMin) : null,
    cancel: cancelVorlaLink,
  };
}

// Sign-out, another user or a session that left the signed-in state ends every attempt.
useSession.subscribe((state, before) => {
  if (state.user?.steamId64 !== before.user?.steamId64 || state.status !== 'in' || state.выходим) resetVorlaLink();
});
