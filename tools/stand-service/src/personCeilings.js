// A person's own limit for a person key: their personal value when one is set, else the value in
// force at their level (a lapsed subscription counts as "все").
import { ceilingsOf, inForce } from './routes/adminCeilings.js';

export const levelOf = (account) => (account?.level === 'подписка' && (!account.levelUntil || Date.parse(account.levelUntil) > Date.now()) ? 'подписка' : 'все');

/** The ladder's value at the person's level. */
export const ladderCeiling = (state, account, key) => inForce(ceilingsOf(state), key, levelOf(account));

export function personCeiling(state, userId, key) {
  const account = state.accounts.get(userId);
  const own = account?.ceilings?.[key];
  return Number.isInteger(own) ? own : ladderCeiling(state, account, key);
}
