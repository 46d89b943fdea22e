// What the call screens' tests set up alike: the signed-in user, a call's voice states and room
// records, and the stores, timers and stubs put back after each test.
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { useApp } from '../../store';
import { useVoice, type Participant } from '../../store/voice';

export const ME = '76561198000000001';
export const BORIS = '76561198000000002';

/** A person as the server's voice states list them. */
export const voiceState = (id: string, name: string, extra: Record<string, unknown> = {}) => ({ id, name, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false, ...extra });
/** A person as the room's records list them. */
export const participant = (identity: string, extra: Partial<Participant> = {}): Participant => ({ identity, speaking: false, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: identity === ME, ...extra });

/**
 * Before each test: fake timers (from `now` when given), the media queries answered, and ME signed
 * in; a `stage` also gets a size observer and a focused document. After each: all of it put back.
 */
export function callTestWorld({ now, stage = false }: { now?: Date; stage?: boolean } = {}): void {
  const initialVoice = useVoice.getState();
  const initialApp = useApp.getState();
  const initialSession = useSession.getState();
  beforeEach(() => {
    vi.useFakeTimers(now ? { now } : undefined);
    if (stage) {
      vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
      vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    }
    vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
    useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
    sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
    useVoice.setState(initialVoice, true);
    useApp.setState(initialApp, true);
    useSession.setState(initialSession, true);
    sessionCore.lifetime = null;
  });
}
