// The service as a console screen test answers it: every request is recorded, and answered from a
// table keyed "METHOD path?query" (a missing key answers 200 with an empty object).
import { cleanup } from '@testing-library/react';
import { afterEach, beforeAll, vi } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';

export interface Call {
  url: string;
  method: string;
  body: unknown;
}
export type Answer = { status: number; body?: unknown };

export function consoleService(me = '76561198000000001') {
  const calls: Call[] = [];
  const answers: Record<string, (call: Call) => Answer> = {};
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: me } as never;
  useSession.setState({ status: 'in', user: { steamId64: me, name: 'Алиса', avatar: null, status: 'online', isAdmin: true } as never });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const call = { url, method: init.method ?? 'GET', body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined };
      calls.push(call);
      const { status, body } = answers[`${call.method} ${url}`]?.(call) ?? { status: 200, body: {} };
      return new Response(JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
  return { calls, answers };
}

/** The hooks every console screen test file shares: the wire schemas loaded, the screen and fetch undone. */
export function consoleScreenHooks(): void {
  beforeAll(async () => {
    await loadWireValidation();
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });
}
