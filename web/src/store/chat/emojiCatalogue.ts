// The custom emoji of all the user's servers, and the lookup of the custom emoji that a sent text or
// a reaction names, so that a message shows them before the service confirms it.
import { z } from 'zod';
import { create } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { чужиеЗнаки } from '../../shared/emoji';
import { me } from '../core/currentUser';
import { OneAtATime } from '../core/serialLoad';
import { createSessionEpoch } from '../core/sessionEpoch';

const GUILDS = 500;
const EMOJI_PER_GUILD = 2000;
const REPEAT_MS = 6000;

const emojiRecord = z.object({ id: z.string().min(1).max(64), name: z.string().regex(/^[a-z0-9_]{2,32}$/), url: z.string().max(2048) });
const guildRecord = z.object({
  guildId: z.string().min(1).max(64),
  guildName: z.string().max(200),
  icon: z.string().max(2048).nullable(),
  emoji: z.array(z.unknown()),
});
const catalogueRecord = z.object({ серверы: z.array(z.unknown()), внешние: z.boolean() });

export type CatalogueEmoji = z.infer<typeof emojiRecord>;
export interface CatalogueGuild extends Omit<z.infer<typeof guildRecord>, 'emoji'> {
  emoji: CatalogueEmoji[];
}
export interface EmojiCatalogueState {
  серверы: CatalogueGuild[];
  внешние: boolean;
}
type FoundEmoji = Record<string, { name: string; url: string }>;

/** Bad servers and emoji are dropped one by one; only a wrong outer shape rejects the answer. */
export function parseCatalogue(value: unknown): EmojiCatalogueState | null {
  const outer = catalogueRecord.safeParse(value);
  if (!outer.success) return null;
  const серверы = outer.data.серверы.slice(0, GUILDS).flatMap((raw) => {
    const guild = guildRecord.safeParse(raw);
    if (!guild.success) return [];
    const emoji = guild.data.emoji.slice(0, EMOJI_PER_GUILD).flatMap((item) => {
      const parsed = emojiRecord.safeParse(item);
      return parsed.success ? [parsed.data] : [];
    });
    return [{ ...guild.data, emoji }];
  });
  return { серверы, внешние: outer.data.внешние };
}

interface EmojiCatalogue {
  catalogue: EmojiCatalogueState | null;
  чей: string | null;
  загрузить(force?: boolean): Promise<EmojiCatalogueState | null>;
  reset(): void;
}

const epoch = createSessionEpoch();
let requestedAt = -Infinity;
let загрузка = new OneAtATime<EmojiCatalogueState | null>();
let byId = new Map<string, { name: string; url: string }>();

export const useEmojiCatalogue = create<EmojiCatalogue>((set, get) => {
  async function load(user: string, current: () => boolean): Promise<EmojiCatalogueState | null> {
    const outcome = await запрос('/api/me/emoji');
    const stale = () => !current() || me()?.steamId64 !== user;
    if (!outcome.ok || stale()) return get().catalogue;
    const catalogue = parseCatalogue(await outcome.json());
    if (!catalogue || stale()) return get().catalogue;
    byId = new Map(catalogue.серверы.flatMap((guild) => guild.emoji.map((emoji) => [emoji.id, { name: emoji.name, url: emoji.url }] as const)));
    set({ catalogue });
    return catalogue;
  }

  return {
    catalogue: null,
    чей: null,
    загрузить(force = false) {
      const user = me()?.steamId64;
      if (!user) return Promise.resolve(null);
      if (get().чей !== user) {
        get().reset();
        set({ чей: user });
      }
      if (!force && Date.now() - requestedAt < REPEAT_MS) return загрузка.run(() => Promise.resolve(get().catalogue));
      const current = epoch.capture();
      return загрузка.run(() => {
        requestedAt = Date.now();
        return load(user, current);
      });
    },
    reset() {
      epoch.advance();
      requestedAt = -Infinity;
      загрузка = new OneAtATime();
      byId = new Map();
      set({ catalogue: null, чей: null });
    },
  };
});

function lookUp(id: string): { name: string; url: string } | undefined {
  return useEmojiCatalogue.getState().чей === me()?.steamId64 ? byId.get(id) : undefined;
}

/** The custom emoji of a text that the catalogue knows, by id; null when none. */
export function textEmoji(text: string): FoundEmoji | null {
  const found = чужиеЗнаки(text).flatMap(({ id }) => {
    const entry = lookUp(id);
    return entry ? [[id, entry] as const] : [];
  });
  return found.length > 0 ? Object.fromEntries(found) : null;
}

/** A custom reaction emoji that the message does not know yet, looked up in the catalogue. */
export function reactionEmoji(emoji: string, known: Record<string, unknown> | null | undefined): FoundEmoji | null {
  const match = /^<a?:[a-z0-9_]{2,32}:([0-9a-z]{8,32})>$/.exec(emoji);
  if (!match || (known && Object.hasOwn(known, match[1]))) return null;
  const entry = lookUp(match[1]);
  return entry ? { [match[1]]: entry } : null;
}
