// The bit numbers of the permission mask, in bit order. Masks reach bit 44, beyond the 32 bits of the
// bitwise operators, so they are read arithmetically.
export const PERM_BITS = [
  'ADMIN', 'MANAGE_GUILD', 'MANAGE_ROLES', 'MANAGE_CHANNELS', 'CREATE_INVITE', 'KICK_MEMBERS', 'BAN_MEMBERS', 'TIMEOUT_MEMBERS',
  'MANAGE_NICKNAMES', 'CHANGE_NICKNAME', 'VIEW_CHANNEL', 'SEND_MESSAGES', 'ATTACH_FILES', 'ADD_REACTIONS', 'MANAGE_MESSAGES',
  'MENTION_EVERYONE', 'READ_HISTORY', 'CONNECT', 'SPEAK', 'STREAM', 'MUTE_MEMBERS', 'DEAFEN_MEMBERS', 'MOVE_MEMBERS', 'SEND_POLLS',
  'PRIVATE_CHANNELS', 'CAMERA', 'PIN_MESSAGES', 'BYPASS_SLOWMODE', 'EMBED_LINKS', 'CREATE_EXPRESSIONS', 'MANAGE_EXPRESSIONS',
  'VIEW_AUDIT_LOG', 'MANAGE_APPEARANCE', 'CREATE_EVENTS', 'MANAGE_EVENTS', 'USE_SOUNDBOARD', 'USE_EXTERNAL_SOUNDS',
  'USE_EXTERNAL_EMOJIS', 'USE_EXTERNAL_STICKERS', 'MANAGE_WEBHOOKS', 'SEND_VOICE_MESSAGES', 'CREATE_PUBLIC_THREADS',
  'CREATE_PRIVATE_THREADS', 'SEND_MESSAGES_IN_THREADS', 'MANAGE_THREADS',
] as const;
export type PermName = (typeof PERM_BITS)[number];

export const ALL_PERMISSIONS = 2 ** PERM_BITS.length - 1;

export const hasPerm = (mask: number, name: PermName): boolean => Math.floor(mask / 2 ** PERM_BITS.indexOf(name)) % 2 === 1;

/** A mask of the named bits. */
export const permMask = (...names: PermName[]): number => names.reduce((sum, name) => (hasPerm(sum, name) ? sum : sum + 2 ** PERM_BITS.indexOf(name)), 0);

/** True when every bit of `inner` is also set in `outer`. */
export function withinMask(inner: number, outer: number): boolean {
  for (let bit = 0; bit < PERM_BITS.length; bit += 1) {
    const power = 2 ** bit;
    if (Math.floor(inner / power) % 2 === 1 && Math.floor(outer / power) % 2 === 0) return false;
  }
  return true;
}
