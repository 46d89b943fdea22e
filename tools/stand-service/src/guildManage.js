// What every server-management route of the stand shares: the signed-in member of the server named
// in the path, the bits the route asks of them, the audit entry each action writes, and the frames
// that tell the other members.
import { randomUUID } from 'node:crypto';
import { readJson, send } from './http.js';
import { signedInSession } from './routes/auth.js';
import { holdsInGuild } from './guildRights.js';

const AUDIT_KEEP = 5000;

/** A route about one server for any signed-in caller; `refusal(guild, me)` names a refusal {status, error} or null. */
export const aboutGuild = (method, pattern, handle, refusal = () => null) => ({
  method,
  pattern,
  handle: async (context) => {
    const { state, req, res, cookies, params } = context;
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild) return send(res, 404, { error: 'not-found' });
    const refused = refusal(guild, session.steamId64);
    if (refused) return send(res, refused.status, { error: refused.error });
    const body = method === 'GET' || method === 'DELETE' ? null : await readJson(req, 1 << 20);
    return handle({ ...context, guild, me: session.steamId64, body, params: params.map(decodeURIComponent) });
  },
});

/** A route over one server: the caller must be a member holding every bit of `bits`. */
export const managed = (method, pattern, bits, handle) =>
  aboutGuild(method, pattern, handle, (guild, me) => {
    if (!guild.members.has(me)) return { status: 403, error: 'forbidden' };
    return holdsInGuild(guild, me, bits) ? null : { status: 403, error: 'missing-permission' };
  });

/** Writes one entry of the server's audit log, newest first. */
export function audit(state, guild, actorId, action, target = {}) {
  const actor = state.accounts.get(actorId);
  const entry = {
    id: randomUUID(),
    actorId,
    actorName: actor?.name ?? actorId,
    action,
    targetType: target.type ?? 'guild',
    targetId: target.id ?? null,
    targetName: target.name ?? null,
    reason: target.reason ?? null,
    metadata: target.metadata ?? null,
    createdAt: new Date().toISOString(),
  };
  guild.audit = [entry, ...(guild.audit ?? [])].slice(0, AUDIT_KEEP);
  return entry;
}

/** Sends a frame to every member of the server. */
export function tellMembers(state, guild, frame) {
  for (const id of guild.members) state.gatewayServer.push(frame, id);
}
