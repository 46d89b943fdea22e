// A stubbed fetch and a signed-in session for tests of the store's REST actions.
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { sessionCore } from '../../services/session/sessionCore';
import { initialAppState, useApp } from './useApp';

export const ME = '76561198000000001';
export type Answer = { status: number; body?: unknown; headers?: Record<string, string> };
export const rest: { fetches: { url: string; method: string; body: unknown }[]; answer: (url: string) => Answer } = {
  fetches: [],
  answer: () => ({ status: 200, body: { ok: true } }),
};

export function setupRestStub(): void {
  beforeAll(async () => {
    await loadWireValidation();
  });
  beforeEach(() => {
    vi.useFakeTimers();
    rest.fetches = [];
    rest.answer = () => ({ status: 200, body: { ok: true } });
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit = {}) => {
        rest.fetches.push({ url, method: init.method ?? 'GET', body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined });
        const { status, body, headers } = rest.answer(url);
        if (status === 0) throw new TypeError('Failed to fetch');
        return new Response(status === 204 ? null : JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json', ...headers } });
      }),
    );
    sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
    useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } });
    useApp.setState({ ...initialAppState() });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });
}

/** Holds the stubbed answers to the requests `match` picks until the returned call releases them. */
export function holdAnswers(match: (url: string) => boolean): () => void {
  let release: () => void = () => undefined;
  const gate = new Promise<void>((resolve) => (release = resolve));
  const inner = globalThis.fetch;
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init?: RequestInit) => {
      if (match(url)) await gate;
      return inner(url, init);
    }),
  );
  return release;
}
