// Who may see a channel: the members of the server it belongs to, the participants of a direct
// conversation, for a thread whoever sees its parent (only its members when it is private). A
// channel the stand-in has no record of is seen by nobody; its author still gets their own echo.
import { joinedThread, threadStoreOf } from './threadStore.js';

export function guildOfChannel(state, channelId) {
  for (const guild of state.guilds.values()) {
    if (Array.isArray(guild.channels) && guild.channels.some((channel) => channel?.id === channelId)) return guild;
  }
  return null;
}

export function canSee(state, userId, channelId) {
  const guild = guildOfChannel(state, channelId);
  if (guild) return guild.members.has(userId);
  const conversation = state.conversations.get(channelId);
  if (conversation) return conversation.has(userId);
  const store = threadStoreOf(state);
  const thread = store.threads.get(channelId);
  if (!thread) return false;
  if (joinedThread(store, thread, userId)) return true;
  return thread.kind !== 'private' && thread.parentId !== channelId && canSee(state, userId, thread.parentId);
}
