// What a person may do in a channel, by the rule the stand-in tells the page: a server's owner and
// admins hold every right; other members hold the bits a test set for the channel in the server's
// `channelPerms` (none when it set nothing); a thread takes the rights of its parent channel.
import { threadStoreOf } from './threadStore.js';
import { guildOfChannel } from './visibility.js';

// Bit numbers of the permission mask; masks reach bit 44, so bits are read arithmetically.
const BITS = { MANAGE_MESSAGES: 14, CONNECT: 17, SPEAK: 18, STREAM: 19, CAMERA: 25, PIN_MESSAGES: 26, CREATE_PUBLIC_THREADS: 41, CREATE_PRIVATE_THREADS: 42, MANAGE_THREADS: 44 };

const hasBit = (mask, bit) => Math.floor(mask / 2 ** bit) % 2 === 1;

/** The server whose rules hold in the channel (a thread's parent's), or null outside servers. */
function ruledBy(state, channelId) {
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
  const { guild, parentId } = ruled;
  if (!guild.members.has(userId)) return false;
  if (guild.ownerId === userId || guild.admins?.has(userId)) return true;
  return hasBit(guild.channelPerms?.[parentId] ?? 0, BITS[name]);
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

/**
 * A member's rights in a server's voice room, or null for someone outside its server: a room the
 * test set no bits for lets every member in with every right, as the page's rule expects.
 */
export function voiceRights(state, userId, channelId) {
  const ruled = ruledBy(state, channelId);
  if (!ruled || !ruled.guild.members.has(userId)) return null;
  const { guild, parentId } = ruled;
  const open = guild.ownerId === userId || guild.admins?.has(userId) || guild.channelPerms?.[parentId] === undefined;
  const has = (name) => open || hasBit(guild.channelPerms[parentId], BITS[name]);
  return { connect: has('CONNECT'), speak: has('SPEAK'), stream: has('STREAM'), camera: has('CAMERA') };
}
