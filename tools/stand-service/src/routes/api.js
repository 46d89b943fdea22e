// "/api/…": the account's own records.
import { readJson, send } from '../http.js';
import { publicUser } from '../state.js';
import { sessionOf } from './auth.js';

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
    const body = await readJson(req);
    if (!body) return send(res, 400, { error: 'bad-request' });
    if (typeof body.displayName === 'string') account.name = body.displayName;
    if (body.avatar === null || typeof body.avatar === 'string') account.avatar = body.avatar;
    state.save();
    return send(res, 200, publicUser(account));
  },
};
