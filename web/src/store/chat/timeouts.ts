// Timeouts in force: the open guild's members by user, and the user's own by guild when a send is
// refused for one.
import { setChat } from './setChat';

export const takeTimeouts = (timeouts: Record<string, string>): void => setChat({ timeouts });

/** `until` null lifts the timeout. */
export function noteTimeout(key: string, until: string | null): void {
  setChat((state) => {
    const timeouts = { ...state.timeouts };
    if (until !== null) timeouts[key] = until;
    else delete timeouts[key];
    return { timeouts };
  });
}
