// "/api/admin/emoji" and "/api/admin/stickers": every server's own emoji and stickers, newest
// first, paged by the time and id of the last row, and their deletion, which the journal keeps
// and the server's members hear of.
import { send } from '../http.js';
import { journal, operatorRoute } from '../adminDesk.js';
import { everySticker } from './expressions.js';

const PAGE = 60;
const SEEDED_AT = '2024-01-01T00:00:00.000Z';

const newestFirst = (a, b) => b.createdAt.localeCompare(a.createdAt) || b.id.localeCompare(a.id);

/** The rows older than the one at `before`/`beforeId`, one page of them, and whether more remain. */
function pageOf(rows, url) {
  const before = url.searchParams.get('before');
  const beforeId = url.searchParams.get('beforeId') ?? '';
  const older = rows.sort(newestFirst).filter((row) => before === null || newestFirst({ createdAt: before, id: beforeId }, row) < 0);
  return { rows: older.slice(0, PAGE), more: older.length > PAGE };
}

const emojiRows = (state) =>
  [...state.guilds.values()].flatMap((guild) => (guild.emoji ?? []).map((emoji) => ({ id: emoji.id, name: emoji.name, url: emoji.url, guildId: guild.id, guildName: guild.name, createdAt: emoji.createdAt ?? SEEDED_AT })));

const stickerRow = (state, sticker) => {
  const { guildId, name, emoji, animated, createdAt, id, url, description, width, height } = sticker;
  return { id, guildId, guildName: state.guilds.get(guildId)?.name ?? null, name, emoji, animated: animated === true, createdAt: createdAt ?? SEEDED_AT, url, description: description ?? '', width, height };
};

const tellMembers = (state, guildId, type) => {
  for (const id of state.guilds.get(guildId)?.members ?? []) state.gatewayServer?.push({ t: type, d: { guildId } }, id);
};

export const adminExpressionPatterns = [
  operatorRoute('GET', /^\/api\/admin\/emoji$/, ({ state, res, url }) => {
    const { rows, more } = pageOf(emojiRows(state), url);
    return send(res, 200, { emoji: rows, more });
  }),
  operatorRoute('DELETE', /^\/api\/admin\/emoji\/([^/]+)$/, ({ state, res, me, params }) => {
    const guild = [...state.guilds.values()].find((item) => (item.emoji ?? []).some((emoji) => emoji.id === params[0]));
    if (!guild) return send(res, 404, { error: 'gone' });
    guild.emoji = guild.emoji.filter((emoji) => emoji.id !== params[0]);
    tellMembers(state, guild.id, 'emoji:update');
    journal(state, me.steamId64, 'emoji.delete', 'guild', guild.id, { emojiId: params[0] });
    return send(res, 200, { ok: true });
  }),
  operatorRoute('GET', /^\/api\/admin\/stickers$/, ({ state, res, url }) => {
    const { rows, more } = pageOf(everySticker(state).map(([, sticker]) => stickerRow(state, sticker)), url);
    return send(res, 200, { stickers: rows, more });
  }),
  operatorRoute('DELETE', /^\/api\/admin\/stickers\/([^/]+)$/, ({ state, res, me, params }) => {
    const found = everySticker(state).find(([, sticker]) => sticker.id === params[0]);
    if (!found) return send(res, 404, { error: 'gone' });
    const [library, sticker] = found;
    library.stickers.splice(library.stickers.indexOf(sticker), 1);
    tellMembers(state, sticker.guildId, 'sticker:update');
    journal(state, me.steamId64, 'sticker.delete', 'guild', sticker.guildId, { stickerId: sticker.id });
    return send(res, 200, { ok: true });
  }),
];
