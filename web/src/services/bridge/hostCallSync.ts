// Keeps the phone application told of the page: "ready" once and first, then on every change of
// the session or the call the signed-in account goes to the host push state, and "call" with the
// state and title, posted only when that pair changes and never an end for a call that never began.
import { handSessionToHostPush } from '../push/hostPush';
import { useSession } from '../session/useSession';
import { postToHost } from './phoneHost';

const TITLE_MAX = 256;
const NO_PLACE = 'Разговор';

export interface CallShown {
  /** A call is active or being joined. */
  inCall: boolean;
  place: string | null;
}

export function createHostCallSync(post = postToHost) {
  let last: string | null = null;
  post({ type: 'ready' });
  return (call: CallShown): void => {
    const state = call.inCall ? 'active' : 'ended';
    if (state === 'ended' && last === null) return;
    const title = (call.place?.trim() ? call.place : NO_PLACE).slice(0, TITLE_MAX);
    const key = `${state}\n${title}`;
    if (key === last) return;
    if (post({ type: 'call', state, title })) last = key;
  };
}

/** Starts the host's sync with the page's call as `readCall` sees it, again whenever `onCallChange` calls back. */
export function startHostSync(readCall: () => CallShown, onCallChange: (listener: () => void) => () => void): () => void {
  const sync = createHostCallSync();
  const step = () => {
    handSessionToHostPush();
    sync(readCall());
  };
  step();
  const stopCall = onCallChange(step);
  const stopSession = useSession.subscribe(step);
  return () => {
    stopCall();
    stopSession();
  };
}
