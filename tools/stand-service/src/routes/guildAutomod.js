// "/api/guilds/{id}/automod": the word filter and its actions, stored with a SHA-256 fingerprint that
// every save must name; a save against other rules gets 409 with the current ones.
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { PERM } from '../guildRights.js';
import { audit, managed } from '../guildManage.js';

const require = createRequire(import.meta.url);
const { guildAutomodRulesSchema } = require('../../web-shared/wire/index.js');

const LIMITS = { words: 1000, allow: 100, length: 60, mentions: 50 };
const fingerprint = (rules) => createHash('sha256').update(JSON.stringify([rules.words, rules.allow, rules.mentionLimit, rules.timeoutSecs])).digest('hex');
const NONE = { words: [], allow: [], mentionLimit: null, timeoutSecs: null };

/** Lines the filter would not apply: a star pattern with fewer than two letters or digits, or invisible only. */
const ignoredOf = (lines) => lines.filter((line) => (line.includes('*') && (line.match(/[\p{L}\p{N}]/gu) ?? []).length < 2) || !/[^\p{Cf}\p{Z}\p{Cc}]/u.test(line));

function answerOf(guild) {
  const rules = guild.automod ?? NONE;
  return { ...rules, limits: LIMITS, expected: guild.automod ? fingerprint(rules) : null, ignored: { words: ignoredOf(rules.words), allow: ignoredOf(rules.allow) } };
}

const lines = (value) => (typeof value === 'string' ? value.split('\n').filter((line) => line !== '') : value);

export const guildAutomodPatterns = [
  managed('GET', /^\/api\/guilds\/([^/]+)\/automod$/, PERM.MANAGE_GUILD, ({ res, guild }) => send(res, 200, answerOf(guild))),
  managed('PUT', /^\/api\/guilds\/([^/]+)\/automod$/, PERM.MANAGE_GUILD, ({ state, res, guild, me, body }) => {
    const rules = guildAutomodRulesSchema.safeParse({ words: lines(body?.words), allow: lines(body?.allow), mentionLimit: body?.mentionLimit ?? null, timeoutSecs: body?.timeoutSecs ?? null });
    if (!rules.success) return send(res, 400, { error: 'automod-limits' });
    const stored = guild.automod ? fingerprint(guild.automod) : null;
    if ((body?.expected ?? null) !== stored) return send(res, 409, { error: 'automod-conflict', current: answerOf(guild) });
    guild.automod = rules.data;
    audit(state, guild, me, 'automod:update');
    return send(res, 200, answerOf(guild));
  }),
];
