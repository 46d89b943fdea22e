// Whether the user lost the right to read a channel of the open server.
import type { AppState } from '../core/useApp';

/** True when the open server's permissions deny reading the channel. */
export function isDenied(state: AppState, channelId: string): boolean {
  const perms = state.guild?.channelPerms;
  if (!perms || !(channelId in perms)) return false;
  return (perms[channelId] & 1024) === 0;
}
