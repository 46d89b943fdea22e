// "/api/…": the account's own records.
import { z } from 'zod';
import { readJson, send } from '../http.js';
import { publicUser } from '../state.js';
import { sessionOf } from './auth.js';
import { ownPicture } from './uploads.js';

const profileBody = z.object({
  displayName: z.string().trim().min(1).max(32).optional(),
  avatar: z.string().max(200).nullable().optional(),
}).strict();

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
    const body = parsed.data;
    // A Steam account's name comes from Steam; a picture must be the caller's own uploaded one.
    if (body.displayName !== undefined && account.provider === 'steam') return send(res, 400, { error: 'steam-managed profile' });
    if (typeof body.avatar === 'string' && !ownPicture(state, body.avatar, account.steamId64)) return send(res, 400, { error: 'bad-request' });
    if (body.displayName !== undefined) account.name = body.displayName;
    if (body.avatar !== undefined) account.avatar = body.avatar;
    state.save();
    return send(res, 200, publicUser(account));
  },
};
