// "/api/…": the account's own records.
import { readJson, send } from '../http.js';
import { publicUser } from '../state.js';
import { sessionOf } from './auth.js';
import { ownPicture } from './uploads.js';
import { identityClosed, refuseIdentity } from '../identityLock.js';
import { patchProfileBody } from '../../web-shared/wire/people.js';

// Exactly the record: a name, an own uploaded picture or none, and nothing else.
const profileBody = patchProfileBody.strict();

export function signedInAccount(state, req, cookies, res) {
  const session = sessionOf(state, req, cookies);
  if (!session || session.revoked) {
    send(res, 401, { error: session?.revoked ? 'session revoked' : 'unauthorized' });
    return null;
  }
  const account = state.accounts.get(session.steamId64);
  if (!account) send(res, 401, { error: 'session expired' });
  return account ?? null;
}

export const apiRoutes = {
  'GET /api/me/settings': ({ state, req, res, cookies }) => {
    const account = signedInAccount(state, req, cookies, res);
    if (account) send(res, 200, account.settings ?? {});
  },

  'PATCH /api/me/profile': async ({ state, req, res, cookies }) => {
    const account = signedInAccount(state, req, cookies, res);
    if (!account) return;
    const parsed = profileBody.safeParse(await readJson(req));
    if (!parsed.success) return send(res, 400, { error: 'bad-request' });
    const { displayName, avatar } = parsed.data;
    // A Steam account's name comes from Steam; a picture must be the caller's own uploaded one.
    if (displayName !== undefined && account.provider === 'steam') return send(res, 400, { error: 'steam-managed profile' });
    if (typeof avatar === 'string' && !ownPicture(state, avatar, account.steamId64)) return send(res, 400, { error: 'bad-request' });
    const putsOn = (displayName !== undefined && displayName !== account.name) || (avatar && avatar !== account.avatar);
    if (putsOn && identityClosed(account)) return refuseIdentity(res);
    if (displayName !== undefined) account.name = displayName;
    if (avatar !== undefined) account.avatar = avatar;
    state.save();
    return send(res, 200, publicUser(account));
  },
};
