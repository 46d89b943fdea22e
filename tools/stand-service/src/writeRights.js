// What the gateway asks before it stores or changes someone's message: the channel is open to them
// (a member of its server, not banned, sees it), no time-out runs, and what they write fits their
// own ceilings. A send also needs the writing right (in a thread, the right to write in threads),
// a file the right to attach files and a poll the right to start polls.
import { hiddenFrom } from './visibility.js';
import { ruledBy } from './permissions.js';
import { can, channelMask, PERM, timeoutUntil } from './guildRights.js';
import { isBanned } from './guildEntry.js';
import { personCeiling } from './personCeilings.js';

/** Why the person may not act in the channel now, as a refusal's fields, or null; server channels only name the server. */
function standingRefusal(state, userId, channelId) {
  if (hiddenFrom(state, userId, channelId)) return { refusal: { reason: 'no-access' } };
  const ruled = ruledBy(state, channelId);
  if (!ruled) return { refusal: null, mask: null };
  const { guild, parentId } = ruled;
  if (!guild.members.has(userId) || isBanned(guild, userId)) return { refusal: { reason: 'no-access' } };
  const until = timeoutUntil(guild, userId);
  if (until !== null) return { refusal: { reason: 'timeout', guildId: guild.id, until: new Date(until).toISOString() } };
  return { refusal: null, mask: channelMask(guild, userId, parentId) ?? 0, inThread: parentId !== channelId };
}

function sizeRefusal(state, userId, texts, attachments) {
  const textMax = personCeiling(state, userId, 'символов в сообщении');
  if (texts.some((text) => text.trim().length > textMax)) return { reason: 'too-long', max: textMax };
  const attachmentMax = personCeiling(state, userId, 'вложений в сообщении');
  if (attachments.length > attachmentMax) return { reason: 'too-many-attachments', max: attachmentMax };
  return null;
}

/** Why this send may not be stored, or null. */
export function sendRefusal(state, userId, { channelId, content, comment = '', attachments = [], poll }) {
  const { refusal, mask, inThread } = standingRefusal(state, userId, channelId);
  if (refusal) return refusal;
  if (mask !== null && !can(mask, inThread ? PERM.SEND_MESSAGES_IN_THREADS : PERM.SEND_MESSAGES)) return { reason: 'no-access' };
  if (mask !== null && attachments.length > 0 && !can(mask, PERM.ATTACH_FILES)) return { reason: 'no-attach' };
  if (mask !== null && poll && !can(mask, PERM.SEND_POLLS)) return { reason: 'no-poll' };
  return sizeRefusal(state, userId, [content, comment], attachments);
}

/** Why an edit of the message may not be made (only files it did not carry need the right to attach), or null. */
export function editRefusal(state, userId, message, { content, attachments }) {
  const { refusal, mask } = standingRefusal(state, userId, message.channelId);
  if (refusal) return refusal;
  const kept = new Set((message.attachments ?? []).map((item) => item.url));
  const added = (attachments ?? []).filter((item) => !kept.has(item.url));
  if (mask !== null && added.length > 0 && !can(mask, PERM.ATTACH_FILES)) return { reason: 'no-attach' };
  return sizeRefusal(state, userId, [content], attachments ?? message.attachments ?? []);
}

/** Why the person may not remove their own message now, or null. */
export const deleteRefusal = (state, userId, message) => standingRefusal(state, userId, message.channelId).refusal;

/** A sticker goes only from a server the person is in, and to another server's channel only with the right to use others' stickers. */
export function stickerRefusal(state, userId, channelId, sticker) {
  const home = state.guilds.get(sticker.guildId);
  if (!home?.members.has(userId)) return { reason: 'sticker-not-member' };
  const ruled = ruledBy(state, channelId);
  if (!ruled || ruled.guild.id === home.id) return null;
  return can(channelMask(ruled.guild, userId, ruled.parentId) ?? 0, PERM.USE_EXTERNAL_STICKERS) ? null : { reason: 'sticker-external' };
}
