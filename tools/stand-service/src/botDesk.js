// What the bot desk reads of an application beyond its own record: its recent actions (the newest
// 128, each naming who did what where), whom and when each private reply was sent, the installations a moderation decision revoked (kept so
// that operators still see where the bot was) and the event deliveries made for it.
import { randomUUID } from 'node:crypto';

export const ACTIVITY_KEPT = 128;

export function botDeskOf(state) {
  state.botDesk ??= { activity: new Map(), revoked: [], deliveries: new Map(), privateReplies: new Map() };
  return state.botDesk;
}

export const botDeliveriesOf = (state, applicationId) => botDeskOf(state).deliveries.get(applicationId) ?? [];
export const botActivityOf = (state, applicationId) => botDeskOf(state).activity.get(applicationId) ?? [];

/** Keeps one action of or on the application, newest first. */
export function recordBotActivity(state, applicationId, actorId, action, { guildId = null, channelId = null, targetId = null } = {}) {
  const entry = { id: randomUUID(), actorId, guildId, action, targetId, channelId, roleOperation: null, policyRefusal: null, createdAt: new Date().toISOString() };
  botDeskOf(state).activity.set(applicationId, [entry, ...botActivityOf(state, applicationId)].slice(0, ACTIVITY_KEPT));
  return entry;
}

/** Keeps an installation that a decision took away, with when. */
export function keepRevokedInstall(state, install, guildId) {
  botDeskOf(state).revoked.unshift({ ...install, guildId, revokedAt: new Date().toISOString() });
}

/** Notes whom a private reply went to and when, since the reply itself carries neither. */
export function notePrivateReply(state, replyId, userId) {
  botDeskOf(state).privateReplies.set(replyId, { userId, createdAt: new Date().toISOString() });
}
