// Who may see a channel: the members of its server whose mask there holds the view right, the
// participants of a direct conversation, for a thread whoever sees its parent (only its members
// when it is private). A channel the stand-in has no record of is seen by nobody; its author
// still gets their own echo.
import { can, channelMask, PERM } from './guildRights.js';
import { joinedThread, threadStoreOf } from './threadStore.js';

export function guildOfChannel(state, channelId) {
  for (const guild of state.guilds.values()) {
    if (Array.isArray(guild.channels) && guild.channels.some((channel) => channel?.id === channelId)) return guild;
  }
  return null;
}

export function canSee(state, userId, channelId) {
  const guild = guildOfChannel(state, channelId);
  if (guild) {
    const mask = channelMask(guild, userId, channelId);
    return mask !== null && can(mask, PERM.VIEW_CHANNEL);
  }
  const conversation = state.conversations.get(channelId);
  if (conversation) return conversation.has(userId);
  const store = threadStoreOf(state);
  const thread = store.threads.get(channelId);
  if (!thread || thread.parentId === channelId) return false;
  // Joining a thread gives no way around its parent channel.
  if (hiddenFrom(state, userId, thread.parentId)) return false;
  return joinedThread(store, thread, userId) || (thread.kind !== 'private' && canSee(state, userId, thread.parentId));
}

/** A channel the stand-in knows (a server's, a conversation or a thread) that this person cannot see. */
export function hiddenFrom(state, userId, channelId) {
  const known = guildOfChannel(state, channelId) !== null || state.conversations.has(channelId) || threadStoreOf(state).threads.has(channelId);
  return known && !canSee(state, userId, channelId);
}

/** The stored message with this id and the channel that holds it. */
export function findMessage(state, messageId) {
  for (const [channelId, list] of state.chat.channels) {
    const message = list.find((item) => item.id === messageId);
    if (message) return { channelId, message };
  }
  return null;
}

/** The stored message, unless it is gone or its channel is hidden from this person. */
export function seenMessage(state, userId, messageId) {
  const found = findMessage(state, messageId);
  return found && !hiddenFrom(state, userId, found.channelId) ? found : null;
}
