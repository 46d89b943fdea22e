// The rights a row asks about, read from the own permission mask of the open guild and channel.
// Masks reach bit 44, beyond 32-bit operators, so bits are read arithmetically.
const ADMIN = 0;
const ADD_REACTIONS = 13;
const MANAGE_MESSAGES = 14;
const PIN_MESSAGES = 26;
const CREATE_PUBLIC_THREADS = 41;

const bit = (mask: number, n: number): boolean => Math.floor(mask / 2 ** n) % 2 === 1;

export interface RowRights {
  manageMessages: boolean;
  pin: boolean;
  react: boolean;
  createThreads: boolean;
  /** Threads exist here: a guild text channel. */
  threads: boolean;
}

/** In a direct conversation: pins always, reactions, and no moderation. */
export const DM_RIGHTS: RowRights = { manageMessages: false, pin: true, react: true, createThreads: false, threads: false };

export function guildRights(mask: number | undefined, owner: boolean, textChannel: boolean): RowRights {
  const known = mask ?? 0;
  const has = (n: number) => owner || bit(known, ADMIN) || bit(known, n);
  return { manageMessages: has(MANAGE_MESSAGES), pin: has(MANAGE_MESSAGES) || has(PIN_MESSAGES), react: mask === undefined || has(ADD_REACTIONS), createThreads: has(CREATE_PUBLIC_THREADS), threads: textChannel };
}
