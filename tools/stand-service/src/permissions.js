// What a person may do in a channel, by the same count the page makes (guildRights.js); a thread
// takes the rights of its parent channel.
import { threadStoreOf } from './threadStore.js';
import { guildOfChannel } from './visibility.js';
import { can, channelMask, PERM } from './guildRights.js';

/** The server whose rules hold in the channel (a thread's parent's), or null outside servers. */
export function ruledBy(state, channelId) {
  const thread = threadStoreOf(state).threads.get(channelId);
  const parentId = thread ? thread.parentId : channelId;
  const guild = guildOfChannel(state, parentId);
  return guild ? { guild, parentId } : null;
}

/**
 * Whether the person holds the named right in a server's channel; null for a channel outside
 * servers (a conversation, or one the stand-in has no record of), where server rights do not apply.
 */
export function holds(state, userId, channelId, name) {
  const ruled = ruledBy(state, channelId);
  if (!ruled) return null;
  const mask = channelMask(ruled.guild, userId, ruled.parentId);
  return mask !== null && can(mask, PERM[name]);
}

/** Whoever holds the right to manage messages; in a conversation nobody; where nothing is recorded, anyone. */
export function managesMessages(state, userId, channelId) {
  return holds(state, userId, channelId, 'MANAGE_MESSAGES') ?? !(state.conversations.has(channelId) || threadStoreOf(state).threads.has(channelId));
}

/** Pins: in a conversation anyone in it; in a server the holders of either right. */
export function mayPin(state, userId, channelId) {
  const manages = holds(state, userId, channelId, 'MANAGE_MESSAGES');
  return manages !== false || holds(state, userId, channelId, 'PIN_MESSAGES');
}

/** A member's rights in a server's voice room, or null for someone outside its server; a room hidden from them is closed. */
export function voiceRights(state, userId, channelId) {
  const ruled = ruledBy(state, channelId);
  const mask = ruled ? channelMask(ruled.guild, userId, ruled.parentId) : null;
  if (mask === null) return null;
  const has = (name) => can(mask, PERM.VIEW_CHANNEL) && can(mask, PERM[name]);
  return { connect: has('CONNECT'), speak: has('SPEAK'), stream: has('STREAM'), camera: has('CAMERA') };
}
