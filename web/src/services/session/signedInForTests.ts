// The signed-in member a screen's test starts from, and the end of every test in its file.
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';
import { sessionCore } from './sessionCore';
import { useSession } from './useSession';

export function signInForTests(settings: Record<string, unknown> = {}): void {
  useSession.setState({ status: 'in', user: { steamId64: 'u1', name: 'Аня', avatar: null, status: 'online', provider: 'local', settings } } as never);
  sessionCore.lifetime = Object.freeze({ epoch: sessionCore.epoch, actor: 'u1' });
}

/** After each test of the file: the screen unmounted, request stubs restored and the session's lifetime over. */
export function endEachTestSignedOut(): void {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    sessionCore.lifetime = null;
  });
}
