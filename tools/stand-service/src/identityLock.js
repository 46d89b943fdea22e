// Whether a person may put on a new name or look: not while an operator's look-change ban runs,
// nor while their standing closes "changeIdentity". Taking something off stays open. The refusal
// is the standing one, with the restriction's own sentence.
import { send } from './http.js';
import { restricted, restrictionText } from './standing.js';

export function identityClosed(account, now = Date.now()) {
  const banned = typeof account.lookBanUntil === 'string' && Date.parse(account.lookBanUntil) > now;
  return banned || restricted(account, 'changeIdentity', now);
}

export const refuseIdentity = (res) => send(res, 403, { error: 'standing', message: restrictionText('changeIdentity') });
