// Creating a server from one of the page's own templates: the stand builds exactly the categories
// and channels the creation dialog previews. Refused for a standing that closes creation, over the
// number of servers one may be in, for an unknown template and for an icon that is not the caller's
// own face picture.
import { createRequire } from 'node:module';
import { randomBytes } from 'node:crypto';
import { readJson, send } from '../http.js';
import { signedInSession } from './auth.js';
import { restricted, restrictionText } from '../standing.js';
import { storedUpload } from './uploads.js';

const require = createRequire(import.meta.url);
const { createGuildBody } = require('../../web-shared/wire/index.js');
const { GUILD_TEMPLATES } = require('../../web-shared/guildTemplates.js');

const GUILDS_MAX = 100;
const newId = (prefix) => `${prefix}${randomBytes(8).readBigUInt64BE().toString().padStart(20, '0').slice(0, 16)}`;

function layoutOf(guildId, template) {
  const categories = [];
  const channels = [];
  template.categories.forEach((section, position) => {
    const category = { id: newId('94'), guildId, name: section.name, position };
    categories.push(category);
    const made = [...section.text.map((name) => ['text', name]), ...section.voice.map((name) => ['voice', name])];
    made.forEach(([type, name], index) => channels.push({ id: newId('93'), guildId, categoryId: category.id, type, name, position: index, topic: null }));
  });
  return { categories, channels };
}

export const guildCreateRoutes = {
  'POST /api/guilds': async ({ state, req, res, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const me = session.steamId64;
    const account = state.accounts.get(me);
    if (!account) return send(res, 401, { error: 'unauthorized' });
    if (restricted(account, 'createGuild')) return send(res, 403, { error: 'standing', message: restrictionText('createGuild') });
    const body = createGuildBody.safeParse(await readJson(req));
    if (!body.success) return send(res, 400, { error: 'bad-request' });
    const { name, template: templateId = 'blank', icon } = body.data;
    const template = GUILD_TEMPLATES.find((item) => item.id === templateId);
    if (!template) return send(res, 400, { error: 'unknown-template' });
    if (icon !== undefined && storedUpload(state, icon)?.owner !== me) return send(res, 400, { error: 'icon-unknown' });
    if ([...state.guilds.values()].filter((guild) => guild.members.has(me)).length >= GUILDS_MAX) return send(res, 409, { error: 'too-many-guilds' });
    const id = newId('91');
    const guild = { id, name, icon: icon ?? null, ownerId: me, members: new Set([me]), createdAt: new Date().toISOString(), ...layoutOf(id, template) };
    state.guilds.set(id, guild);
    return send(res, 201, { id, name, icon: guild.icon, ownerId: me });
  },
};
