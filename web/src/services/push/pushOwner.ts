// Who a push operation works for. An owner stops being current for good once the person signs out,
// switches account or the session is replaced, even if the same account comes back later.
import { sessionGeneration } from '../session/signOutCleanup';
import { captureSessionOwner, useSession } from '../session/useSession';

export interface PushOwner {
  key: string;
  current(): boolean;
  release(): void;
}

export function capturePushOwner(expected?: string): PushOwner {
  const generation = sessionGeneration();
  const account = useSession.getState().user?.steamId64 ?? null;
  const session = captureSessionOwner();
  const holds = () => {
    const state = useSession.getState();
    return (
      session() &&
      sessionGeneration() === generation &&
      state.status === 'in' &&
      account !== null &&
      state.user?.steamId64 === account &&
      (expected === undefined || expected === account)
    );
  };
  let live = holds();
  let stopListening: (() => void) | null = live ? useSession.subscribe(() => void (holds() || release())) : null;
  function release(): void {
    live = false;
    stopListening?.();
    stopListening = null;
  }
  return {
    key: `${generation}:${account ?? 'out'}`,
    current: () => {
      if (live && !holds()) release();
      return live;
    },
    release,
  };
}
