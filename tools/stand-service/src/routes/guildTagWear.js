// "/api/me/guild-tags" and "/api/me/guild-tag": the tags a person may wear (their servers' shown
// tags) and the one they wear, chosen against the revision of their selection.
import { createRequire } from 'node:module';
import { readJson, send } from '../http.js';
import { signedInAccount } from './api.js';
import { publicTagOf } from './guildIdentity.js';

const require = createRequire(import.meta.url);
const wire = require('../../web-shared/wire/index.js');

const MAX_REVISION = 2 ** 31 - 1;
const PAGE = 20;
const choiceOf = (account) => (account.tagChoice ??= { revision: 1, choice: null });

function optionOf(guild) {
  const tag = publicTagOf(guild);
  return tag ? { guildId: guild.id, name: guild.name, icon: guild.icon ?? null, config: tag.config, identityVersion: tag.identityVersion } : null;
}

function selectionOf(state, account) {
  const { revision, choice } = choiceOf(account);
  const guild = choice ? state.guilds.get(choice.guildId) : null;
  const option = guild && guild.members.has(account.steamId64) ? optionOf(guild) : null;
  const status = !choice ? 'none' : !option ? 'unavailable' : option.identityVersion !== choice.identityVersion ? 'changed' : 'active';
  return { revision, canWear: !account.identityRestricted, choice, selected: option, status };
}

const onMe = (method, pattern, handle) => ({
  method,
  pattern,
  handle: async (context) => {
    const account = signedInAccount(context.state, context.req, context.cookies, context.res);
    if (!account) return;
    const body = method === 'GET' ? null : await readJson(context.req);
    if (method !== 'GET' && !body) return send(context.res, 400, { error: 'bad-request' });
    return handle({ ...context, account, body });
  },
});

export const guildTagWearPatterns = [
  onMe('GET', /^\/api\/me\/guild-tags$/, ({ state, res, url, account }) => {
    const after = url.searchParams.get('after');
    const options = [...state.guilds.values()].filter((guild) => guild.members.has(account.steamId64)).map(optionOf).filter(Boolean).sort((a, b) => (a.guildId < b.guildId ? -1 : 1));
    const start = after ? options.findIndex((option) => option.guildId > after) : 0;
    const items = start < 0 ? [] : options.slice(start, start + PAGE);
    const next = start >= 0 && start + PAGE < options.length ? items.at(-1).guildId : null;
    return send(res, 200, { items, next });
  }),
  onMe('GET', /^\/api\/me\/guild-tag$/, ({ state, res, account }) => send(res, 200, { selection: selectionOf(state, account) })),
  onMe('PUT', /^\/api\/me\/guild-tag$/, ({ state, res, account, body }) => {
    const edit = wire.guildTagChoiceEditSchema.safeParse(body);
    if (!edit.success) return send(res, 400, { error: 'bad-request' });
    const held = choiceOf(account);
    if (edit.data.expectedRevision !== held.revision) return send(res, 409, { error: 'guild-tag-choice-conflict' });
    const { choice } = edit.data;
    if (choice) {
      if (account.identityRestricted) return send(res, 403, { error: 'guild-tag-identity-restricted' });
      if (held.revision >= MAX_REVISION) return send(res, 409, { error: 'guild-tag-version-exhausted' });
      const guild = state.guilds.get(choice.guildId);
      const option = guild && guild.members.has(account.steamId64) ? optionOf(guild) : null;
      if (!option || option.identityVersion !== choice.identityVersion) return send(res, 400, { error: 'guild-tag-unavailable' });
      account.guildTag = publicTagOf(guild);
    } else account.guildTag = null;
    Object.assign(held, { choice, revision: Math.min(held.revision + 1, MAX_REVISION) });
    state.save?.();
    return send(res, 200, { selection: selectionOf(state, account) });
  }),
  onMe('POST', /^\/api\/me\/guild-tag\/resolve$/, ({ state, res, account, body }) => {
    const asked = wire.guildTagResolveSchema.safeParse(body);
    if (!asked.success) return send(res, 400, { error: 'bad-request' });
    const held = choiceOf(account);
    if (asked.data.expectedRevision > held.revision) return send(res, 409, { error: 'guild-tag-choice-conflict' });
    if (asked.data.expectedRevision === held.revision) held.revision = Math.min(held.revision + 1, MAX_REVISION);
    return send(res, 200, { retiredRevision: asked.data.expectedRevision, selection: selectionOf(state, account) });
  }),
];
