// The guild permission bits and their 53-bit mask arithmetic, shared by the page and the stand-in.
// Masks reach past bit 31, beyond the bitwise operators, so each is split into a high and a low
// 32-bit word that are combined separately and joined back exactly. Inputs are valid masks: the
// wire schemas refuse anything negative, fractional or above MASK_CEILING before it gets here.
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

/** Key to bit value, in bit order. */
export const PERM = Object.freeze(Object.fromEntries(PERM_BITS.map((name, bit) => [name, 2 ** bit]))) as Readonly<Record<PermName, number>>;

export const MASK_CEILING = Number.MAX_SAFE_INTEGER;
const WORD = 2 ** 32;

/** Whether a value may be read as a mask at all: an integer from 0 to MASK_CEILING. */
export const isMask = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

const high = (x: number) => Math.floor(x / WORD);
const join = (h: number, l: number) => (h >>> 0) * WORD + (l >>> 0);

export const maskOr = (a: number, b: number): number => join(high(a) | high(b), (a >>> 0) | (b >>> 0));
export const maskAnd = (a: number, b: number): number => join(high(a) & high(b), (a >>> 0) & (b >>> 0));
export const maskXor = (a: number, b: number): number => join(high(a) ^ high(b), (a >>> 0) ^ (b >>> 0));
export const maskWithout = (a: number, b: number): number => a - maskAnd(a, b);
export const maskAny = (a: number, b: number): boolean => (high(a) & high(b)) !== 0 || ((a >>> 0) & (b >>> 0)) !== 0;
export const maskAll = (a: number, b: number): boolean => maskAnd(a, b) === b;

export function maskUnion(...masks: number[]): number {
  let h = 0;
  let l = 0;
  for (const mask of masks) {
    h |= high(mask);
    l |= mask;
  }
  return join(h, l);
}

function wordBits(word: number): number {
  let n = word >>> 0;
  let count = 0;
  while (n !== 0) {
    n = (n & (n - 1)) >>> 0;
    count += 1;
  }
  return count;
}
export const maskCount = (a: number): number => wordBits(high(a)) + wordBits(a);

export const hasPerm = (mask: number, name: PermName): boolean => maskAny(mask, PERM[name]);

/** A mask of the named bits. */
export const permMask = (...names: PermName[]): number => maskUnion(...names.map((name) => PERM[name]));

/** The keys whose bit is set, in bit order; bits above the table name nothing. */
export const permNames = (mask: number): PermName[] => PERM_BITS.filter((name) => hasPerm(mask, name));

export const ALL_PERMISSIONS = 2 ** PERM_BITS.length - 1;
export const DEFAULT_PERMISSIONS = permMask(
  'VIEW_CHANNEL', 'SEND_MESSAGES', 'ATTACH_FILES', 'ADD_REACTIONS', 'READ_HISTORY', 'CONNECT', 'SPEAK', 'STREAM', 'CAMERA',
  'CHANGE_NICKNAME', 'CREATE_INVITE', 'SEND_POLLS', 'EMBED_LINKS', 'USE_SOUNDBOARD', 'USE_EXTERNAL_SOUNDS', 'SEND_VOICE_MESSAGES',
  'CREATE_PUBLIC_THREADS', 'CREATE_PRIVATE_THREADS', 'SEND_MESSAGES_IN_THREADS',
);
export const CHANNEL_PERMISSIONS = permMask(
  'MANAGE_WEBHOOKS', 'VIEW_CHANNEL', 'SEND_MESSAGES', 'READ_HISTORY', 'MANAGE_MESSAGES', 'MENTION_EVERYONE', 'CONNECT', 'ATTACH_FILES',
  'ADD_REACTIONS', 'SEND_POLLS', 'SPEAK', 'STREAM', 'CAMERA', 'PIN_MESSAGES', 'BYPASS_SLOWMODE', 'EMBED_LINKS', 'USE_SOUNDBOARD',
  'USE_EXTERNAL_SOUNDS', 'SEND_VOICE_MESSAGES', 'CREATE_PUBLIC_THREADS', 'CREATE_PRIVATE_THREADS', 'SEND_MESSAGES_IN_THREADS',
  'MANAGE_THREADS',
);
export const PRIVATE_CHANNEL_ACCESS = permMask('ADMIN', 'PRIVATE_CHANNELS');
export const TIMEOUT_REVOKED_POWER = permMask(
  'MANAGE_THREADS', 'MANAGE_GUILD', 'MANAGE_ROLES', 'MANAGE_CHANNELS', 'KICK_MEMBERS', 'BAN_MEMBERS', 'TIMEOUT_MEMBERS',
  'MANAGE_NICKNAMES', 'MANAGE_MESSAGES', 'MENTION_EVERYONE', 'MUTE_MEMBERS', 'DEAFEN_MEMBERS', 'MOVE_MEMBERS', 'PIN_MESSAGES',
  'CREATE_EXPRESSIONS', 'MANAGE_EXPRESSIONS', 'VIEW_AUDIT_LOG', 'MANAGE_APPEARANCE', 'CREATE_EVENTS', 'MANAGE_EVENTS', 'MANAGE_WEBHOOKS',
);
export const TIMEOUT_REVOKED = maskUnion(
  TIMEOUT_REVOKED_POWER,
  permMask('CREATE_INVITE', 'CHANGE_NICKNAME', 'CREATE_PUBLIC_THREADS', 'CREATE_PRIVATE_THREADS', 'SEND_MESSAGES_IN_THREADS'),
);

/** Bits a role handed out by an onboarding answer may not carry. */
export const ONBOARDING_FORBIDDEN_PERMS = maskUnion(permMask('ADMIN'), TIMEOUT_REVOKED_POWER);

export const EVERYONE_ROLE_ID = '@everyone';

/** Keys whose switch waits for a capability of the service, with the note shown beside it. */
export const ЖДУТ_ВОЗМОЖНОСТИ: Readonly<Partial<Record<PermName, string>>> = Object.freeze({});

const admin = (mask: number) => (mask & 1) === 1;

export const can = (mask: number, bits: number): boolean => admin(mask) || maskAll(mask, bits);
export const canAny = (mask: number, ...bitsList: number[]): boolean => admin(mask) || bitsList.some((bits) => maskAll(mask, bits));
export const какВыдаёт = (mask: number): number => (admin(mask) ? ALL_PERMISSIONS : mask);
export const canEnterPrivateChannels = (mask: number): boolean => maskAny(mask, PRIVATE_CHANNEL_ACCESS);

/** Whether `a` holds a bit outside `b`: a role giving more than the actor holds. */
export const beyond = (a: number, b: number): boolean => maskWithout(a, b) !== 0;

/** What an actor may store in place of `current` when asking for `wanted`: bits it lacks keep their value. */
export const grantableBy = (actor: number, wanted: number, current: number): number => maskOr(maskAnd(wanted, actor), maskWithout(current, actor));

export interface Overwrite {
  allow: number;
  deny: number;
}

const through = (x: number, allow: number, deny: number) => maskOr(maskWithout(x, deny), allow);

/** A member's mask in one channel: everyone's overwrite, then all roles' as one (allow beating deny), then the member's own. */
export function applyOverrides(base: number, roleOverwrites: readonly Overwrite[], memberOverwrite?: Overwrite | null, everyoneOverwrite?: Overwrite | null): number {
  if (admin(base)) return ALL_PERMISSIONS;
  let x = everyoneOverwrite ? through(base, everyoneOverwrite.allow, everyoneOverwrite.deny) : base;
  // The roles' overwrites fold into one, word by word.
  let [allowHigh, allowLow, denyHigh, denyLow] = [0, 0, 0, 0];
  for (const over of roleOverwrites) {
    allowHigh |= high(over.allow);
    allowLow |= over.allow;
    denyHigh |= high(over.deny);
    denyLow |= over.deny;
  }
  x = through(x, join(allowHigh, allowLow), join(denyHigh, denyLow));
  return memberOverwrite ? through(x, memberOverwrite.allow, memberOverwrite.deny) : x;
}

/** The bits an overwrite edit touches: every bit it now sets, and every bit changed since it was loaded. */
export function touchedBits(current: Overwrite, expected: Overwrite = { allow: 0, deny: 0 }): number {
  return maskUnion(maskXor(current.allow, expected.allow), maskXor(current.deny, expected.deny), current.allow, current.deny);
}

/** Who may act on whom: the owner above all, then the position of the highest role. */
export interface Rank {
  owner: boolean;
  topRole: number;
}
/** Where a guild admin stands among role positions. */
export const ADMIN_RANK = 1_000_000;

/** The one rank rule: the owner above all, a guild admin at ADMIN_RANK, anyone else at their highest role's position. */
export function rankFrom(owner: boolean, admin: boolean, rolePositions: readonly number[]): Rank {
  return { owner, topRole: admin ? ADMIN_RANK : Math.max(0, ...rolePositions) };
}

export function outranks(a: Rank, b: Rank): boolean {
  if (b.owner) return false;
  return a.owner || a.topRole > b.topRole;
}

/** Whether someone of `rank` holding `mine` may hand out a role: the owner any, anyone else one
 * strictly below their highest role that grants no bit they lack. */
export const handsOutRole = (rank: Rank, mine: number, role: { position: number; permissions: number }): boolean =>
  rank.owner || (role.position < rank.topRole && !beyond(role.permissions, какВыдаёт(mine)));
