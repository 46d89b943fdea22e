// Keeps the phone application told of the page's call: "ready" once, then "call" with the state and
// title, posted only when that pair changes.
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
    const title = (call.place?.trim() ? call.place : NO_PLACE).slice(0, TITLE_MAX);
    const key = `${state}\n${title}`;
    if (key === last) return;
    if (post({ type: 'call', state, title })) last = key;
  };
}
