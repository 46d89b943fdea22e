// What the page's players share of the system's media controls: they are free for a player only
// while no call holds them (a call takes them at once, they come back 300 ms after it), and setting
// one action never fails the others.
import { useEffect, useState } from 'react';

const BACK_AFTER_CALL_MS = 300;

export function useControlsFreeOfCall(inCall: boolean): boolean {
  const [allowed, setAllowed] = useState(!inCall);
  // A call starting withdraws the controls at once; adjusted while rendering, not in an effect.
  const [callSeen, setCallSeen] = useState(inCall);
  if (callSeen !== inCall) {
    setCallSeen(inCall);
    if (inCall) setAllowed(false);
  }
  useEffect(() => {
    if (inCall) return;
    const timer = setTimeout(() => setAllowed(true), BACK_AFTER_CALL_MS);
    return () => clearTimeout(timer);
  }, [inCall]);
  return allowed;
}

export function setMediaAction(session: MediaSession, action: MediaSessionAction, handler: MediaSessionActionHandler | null): void {
  try {
    session.setActionHandler(action, handler);
  } catch {
    // An engine without this action keeps the others.
  }
}
