// Whom each account blocked or ignores; the friend request, the direct conversation and the card
// ask `blocksBetween` before they let two people meet.

/** The set of people `me` holds in `kind` ("blocks" or "ignores"), made on first use. */
export function listOf(state, kind, me) {
  state[kind] ??= new Map();
  if (!state[kind].has(me)) state[kind].set(me, new Set());
  return state[kind].get(me);
}

/** Whether either of the two blocked the other. */
export const blocksBetween = (state, a, b) => listOf(state, 'blocks', a).has(b) || listOf(state, 'blocks', b).has(a);
/** Whether `me` blocked `other`. */
export const blockedBy = (state, me, other) => listOf(state, 'blocks', me).has(other);
