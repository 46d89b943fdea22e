// Checks of the sticker catalogues that the page keeps: a server's library and the user's own set.
// Loaded on demand, with the first sticker load.
import type { z } from 'zod';
import { пределФормы } from '../../shared/ceilings';
import { STICKER_LIMITS } from './stickerLimits';
import { guildStickerLibrarySchema, myStickersSchema, stickerMetaSchema, type GuildSticker, type GuildStickerLibrary, type MyStickers } from '../../shared/wire/bots';
import { userId } from '../../shared/wire/people';

const CATALOGUE_STICKERS = 1200;
const CATALOGUE_GUILDS = 1200;

/** The cheap look before the full schema: a plain object with few own keys. */
function small(value: unknown, keys: number): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return (proto === Object.prototype || proto === null) && Object.keys(value).length <= keys;
}

const idOk = (id: string) => id.length >= 1 && id.length <= 64;

function unchanged(schema: z.ZodType, value: string, most: number): boolean {
  if (value.length > most) return false;
  const parsed = schema.safeParse(value);
  return parsed.success && parsed.data === value;
}

function stickerOk(sticker: GuildSticker): boolean {
  const { shape } = stickerMetaSchema;
  return (
    idOk(sticker.id) &&
    idOk(sticker.guildId) &&
    unchanged(shape.name, sticker.name, 2 * STICKER_LIMITS.name.max) &&
    unchanged(shape.description, sticker.description, 2 * STICKER_LIMITS.description.max) &&
    unchanged(shape.tags, sticker.tags, 2 * STICKER_LIMITS.tags) &&
    sticker.emoji.length >= 1 &&
    sticker.emoji.length <= 64 &&
    sticker.emoji.trim() === sticker.emoji &&
    (sticker.createdBy === null || userId.safeParse(sticker.createdBy).success) &&
    Number.isFinite(Date.parse(sticker.createdAt))
  );
}

const stickersLookRight = (stickers: unknown): boolean => Array.isArray(stickers) && stickers.every((sticker) => small(sticker, 13));

/** A server's library, or null when anything in it is off or a sticker belongs elsewhere. */
export function parseLibrary(value: unknown, guildId: string): GuildStickerLibrary | null {
  if (!small(value, 3) || !stickersLookRight(value.stickers)) return null;
  const parsed = guildStickerLibrarySchema.safeParse(value);
  if (!parsed.success) return null;
  const ceiling = пределФормы('стикеров на сервер');
  const { stickers, max } = parsed.data;
  if (stickers.length > ceiling || max > ceiling || new Set(stickers.map((sticker) => sticker.id)).size !== stickers.length) return null;
  return stickers.every((sticker) => sticker.guildId === guildId && stickerOk(sticker)) ? parsed.data : null;
}

/** Why the user's own set is refused, or null when it is sound. */
function whyNotMyStickers(catalogue: MyStickers): string | null {
  const guilds = new Set<string>();
  const stickers = new Set<string>();
  if (!catalogue.external && catalogue.guilds.length > 0) return 'Invalid sticker catalog';
  for (const guild of catalogue.guilds) {
    if (guilds.has(guild.guildId)) return 'Duplicate guild';
    guilds.add(guild.guildId);
    for (const sticker of guild.stickers) {
      if (sticker.guildId !== guild.guildId || stickers.has(sticker.id)) return 'Invalid sticker owner';
      stickers.add(sticker.id);
    }
  }
  return stickers.size > CATALOGUE_STICKERS ? 'Invalid sticker catalog' : null;
}

/** The user's stickers of all servers, or null. */
export function parseOwnStickers(value: unknown): MyStickers | null {
  if (!small(value, 2) || !Array.isArray(value.guilds) || value.guilds.length > CATALOGUE_GUILDS) return null;
  if (!value.guilds.every((guild) => small(guild, 4) && stickersLookRight((guild as { stickers?: unknown }).stickers))) return null;
  const parsed = myStickersSchema.safeParse(value);
  if (!parsed.success) return null;
  const sound = parsed.data.guilds.every(
    (guild) => idOk(guild.guildId) && guild.guildName.length >= 1 && guild.guildName.length <= 128 && guild.stickers.every(stickerOk),
  );
  return sound && whyNotMyStickers(parsed.data) === null ? parsed.data : null;
}
