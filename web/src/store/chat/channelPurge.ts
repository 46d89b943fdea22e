// Forgetting channels the user may no longer read: nothing of them stays in the feeds, read state or
// composer, and messages lose the cards of their threads.
import type { AppState } from '../core/useApp';
import { setChat } from './setChat';
import type { ChatState } from './slice';

const CHANNEL_MAPS = [
  'messages',
  'channelGuild',
  'mutes',
  'muteLevels',
  'pins',
  'typing',
  'ephemeral',
  'лентаВПути',
  'обрезкиЛенты',
  'оторвано',
  'unread',
  'mentioned',
  'drafts',
  'staged',
] as const satisfies readonly (keyof ChatState)[];

/** The map without the keys in `gone`; the same map when it holds none of them. */
export function withoutKeys<T>(map: Record<string, T>, gone: ReadonlySet<string>): Record<string, T> {
  return Object.keys(map).some((key) => gone.has(key)) ? Object.fromEntries(Object.entries(map).filter(([key]) => !gone.has(key))) : map;
}

function purged(state: AppState, gone: ReadonlySet<string>): Partial<ChatState> {
  const next: Record<string, unknown> = {};
  for (const key of CHANNEL_MAPS) next[key] = withoutKeys(state[key] as Record<string, unknown>, gone);
  const messages = next.messages as AppState['messages'];
  for (const [channelId, feed] of Object.entries(messages)) {
    if (feed.some((message) => message.thread && gone.has(message.thread.id))) {
      messages[channelId] = feed.update((message) => (message.thread && gone.has(message.thread.id) ? { ...message, thread: undefined } : message));
    }
  }
  const историяНеПришла = new Map([...state.историяНеПришла].filter(([channelId]) => !gone.has(channelId)));
  return { ...(next as Partial<ChatState>), историяНеПришла };
}

/** `gone` holds channels and threads alike. */
export const purgeChannels = (gone: ReadonlySet<string>): void => setChat((state) => purged(state, gone));
