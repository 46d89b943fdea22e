// Which guild each channel belongs to, as far as the client has learned it.
import { setChat } from './setChat';

/** Adds what was found; `known: 'kept'` lets entries already known win over it. */
export function learnChannelGuilds(found: Readonly<Record<string, string>>, known: 'replaced' | 'kept' = 'replaced'): void {
  setChat((state) => ({ channelGuild: known === 'kept' ? { ...found, ...state.channelGuild } : { ...state.channelGuild, ...found } }));
}
