// The custom emoji of guilds: loaded once, reloaded on demand at most every 2 s, and re-marked as
// frozen when the guild's emoji limit changes (the oldest stay usable).
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { замороженныеЭмодзи } from '../../shared/emoji';
import { guildEmojiListSchema, guildEmojiSchema } from '../../shared/wire/guildEmoji';
import { app } from '../core/useApp';
import { setExpressions } from './setExpressions';
import { createSessionEpoch } from '../core/sessionEpoch';

const FORCED_GAP_MS = 2000;

export interface GuildEmoji {
  id: string;
  name: string;
  url: string;
  createdAt?: string;
  frozen: boolean;
  [field: string]: unknown;
}

const inFlight = new Map<string, Promise<void>>();
const lastLoad = new Map<string, number>();
const deferred = new Map<string, ReturnType<typeof setTimeout>>();
const epoch = createSessionEpoch();

export const guildEmojiOf = (guildId: string): GuildEmoji[] | undefined => app().emoji[guildId] as GuildEmoji[] | undefined;

async function fetchEmoji(guildId: string): Promise<void> {
  const owner = captureSessionOwner();
  const current = epoch.capture();
  lastLoad.set(guildId, Date.now());
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/emoji`);
  if (!owner() || !current() || !outcome.ok) return;
  const parsed = guildEmojiListSchema.safeParse(await outcome.json());
  if (!parsed.success || !owner() || !current()) return;
  const list = parsed.data.emoji.flatMap((item) => {
    const emoji = guildEmojiSchema.safeParse(item);
    return emoji.success ? [{ ...emoji.data, frozen: emoji.data.frozen === true }] : [];
  });
  setExpressions((state) => ({ emoji: { ...state.emoji, [guildId]: list }, emojiMax: { ...state.emojiMax, [guildId]: parsed.data.max } }));
}

/** Without force a known list stays; forced reloads closer than 2 s apart wait for the gap. */
export function loadEmoji(guildId: string, force = false): Promise<void> {
  const running = inFlight.get(guildId);
  if (running) return running;
  if (!force && guildEmojiOf(guildId)) return Promise.resolve();
  const wait = (lastLoad.get(guildId) ?? -Infinity) + FORCED_GAP_MS - Date.now();
  if (force && wait > 0) {
    if (!deferred.has(guildId)) {
      deferred.set(
        guildId,
        setTimeout(() => {
          deferred.delete(guildId);
          void loadEmoji(guildId, true);
        }, wait),
      );
    }
    return Promise.resolve();
  }
  // After a reset a newer load may hold the slot: only this load's own entry goes.
  const job: Promise<void> = fetchEmoji(guildId).finally(() => {
    if (inFlight.get(guildId) === job) inFlight.delete(guildId);
  });
  inFlight.set(guildId, job);
  return job;
}

/** The guild's emoji limit changed: the emoji beyond it in order of creation are frozen. */
export function setEmojiLimit(guildId: string, limit: number): void {
  setExpressions((state) => {
    const known = state.emoji[guildId] as GuildEmoji[] | undefined;
    const update = { emojiMax: { ...state.emojiMax, [guildId]: limit } };
    if (!known) return update;
    const frozen = new Set(замороженныеЭмодзи(known, limit));
    return { ...update, emoji: { ...state.emoji, [guildId]: known.map((emoji) => (emoji.frozen === frozen.has(emoji.id) ? emoji : { ...emoji, frozen: frozen.has(emoji.id) })) } };
  });
}

export function resetGuildEmoji(): void {
  epoch.advance();
  inFlight.clear();
  lastLoad.clear();
  for (const timer of deferred.values()) clearTimeout(timer);
  deferred.clear();
}
