// Who may change a server's emoji, stickers and sounds, and how many places its level gives them.
// Adding takes the manage-server or create-expressions right; changing another's item the
// manage-server or manage-expressions right; one's own item the adding right.
import { createRequire } from 'node:module';
import { holdsInGuild, PERM } from './guildRights.js';

const require = createRequire(import.meta.url);
const { потолок } = require('../web-shared/ceilings.js');

const holdsAny = (guild, userId, bits) => bits.some((bit) => holdsInGuild(guild, userId, bit));

export const mayAddExpressions = (guild, userId) => holdsAny(guild, userId, [PERM.MANAGE_GUILD, PERM.CREATE_EXPRESSIONS]);
export const mayManageExpressions = (guild, userId) => holdsAny(guild, userId, [PERM.MANAGE_GUILD, PERM.MANAGE_EXPRESSIONS]);

/** Whether the person may edit or delete this item: any with the manage right, their own with the adding right. */
export const mayChangeExpression = (guild, userId, item) => mayManageExpressions(guild, userId) || (item.createdBy === userId && mayAddExpressions(guild, userId));

/** The places the server's level gives for "эмодзи на сервер", "стикеров на сервер" or "звуков на сервер". */
export const placesOf = (guild, key) => потолок(key, guild.level ?? 'без буста');
