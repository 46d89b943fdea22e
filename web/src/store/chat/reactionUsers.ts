// Who reacted with an emoji: pages for the reaction list, short shared previews for hover cards and
// the summary sentence.
import { reactionPageSchema } from '../../shared/wire/chat';
import { текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { requestWithin } from '../../services/api/requestWithin';

const PAGE_LIMIT_MS = 10_000;
const PREVIEW_LIMIT = 3;
const PREVIEWS_MAX = 256;
const FAILED = 'Не удалось загрузить реакции. Повторите попытку.';

export interface ReactionUser {
  id: string;
  name: string;
  avatar: string | null;
  username: string | null;
}
export type ReactionUsersResult = { ok: true; page: { users: ReactionUser[]; next: string | null } } | { ok: false; error: string; gone: boolean };

const loadFailed = (): string => текстКодаОтказа({ error: 'reaction-load-failed' }) ?? FAILED;

export async function listReactionUsers(messageId: string, emoji: string, after?: string, limit = 50, signal?: AbortSignal): Promise<ReactionUsersResult> {
  const query = new URLSearchParams({ limit: String(limit) });
  if (after) query.set('after', after);
  const path = `/api/messages/${encodeURIComponent(messageId)}/reactions/${encodeURIComponent(emoji)}?${query}`;
  const outcome = await requestWithin(path, {}, PAGE_LIMIT_MS, signal);
  if (outcome.ok) {
    const parsed = reactionPageSchema.safeParse(await outcome.json());
    return parsed.success ? { ok: true, page: parsed.data } : { ok: false, error: loadFailed(), gone: false };
  }
  if (outcome.status === 0 && outcome.почему === 'истекло') return { ok: false, error: loadFailed(), gone: false };
  return { ok: false, error: текстКодаОтказа(outcome.отказ) ?? FAILED, gone: outcome.отказ?.error === 'message-gone' };
}

interface Preview {
  result: Promise<ReactionUsersResult>;
  controller: AbortController;
  consumers: number;
  settled: ReactionUsersResult | null;
}
const previews = new Map<string, Preview>();

/**
 * The first few people of an emoji, one request per (message, emoji) shared by every hover card;
 * it is aborted when the last waiting card gives up.
 */
export function reactionPreview(messageId: string, emoji: string, signal?: AbortSignal): Promise<ReactionUsersResult> {
  const key = `${messageId}\u0000${emoji}`;
  let entry = previews.get(key);
  if (entry?.settled) {
    previews.delete(key);
    previews.set(key, entry);
    return Promise.resolve(entry.settled);
  }
  if (!entry) {
    const controller = new AbortController();
    const created: Preview = { controller, consumers: 0, settled: null, result: listReactionUsers(messageId, emoji, undefined, PREVIEW_LIMIT, controller.signal) };
    created.result.then((result) => {
      if (previews.get(key) !== created) return;
      if (result.ok) created.settled = result;
      else previews.delete(key);
    });
    previews.set(key, created);
    while (previews.size > PREVIEWS_MAX) previews.delete(previews.keys().next().value as string);
    entry = created;
  }
  const own = entry;
  own.consumers += 1;
  if (!signal) return own.result;
  return new Promise((resolve) => {
    const leave = () => {
      own.consumers -= 1;
      if (own.consumers === 0 && !own.settled) {
        own.controller.abort();
        if (previews.get(key) === own) previews.delete(key);
      }
      resolve({ ok: false, error: FAILED, gone: false });
    };
    if (signal.aborted) return leave();
    signal.addEventListener('abort', leave, { once: true });
    void own.result.then((result) => {
      signal.removeEventListener('abort', leave);
      resolve(result);
    });
  });
}

export function resetReactionPreviews(): void {
  for (const entry of previews.values()) entry.controller.abort();
  previews.clear();
}

/** The name an emoji is read by: a custom emoji's or shortcode's name, else the emoji itself. */
export function reactionEmojiName(emoji: string): string {
  const custom = /^<a?:([a-z0-9_]{2,32}):[0-9a-z]{8,32}>$/.exec(emoji);
  if (custom) return custom[1];
  const shortcode = /^:([^:\s]+):$/.exec(emoji);
  return shortcode ? shortcode[1] : emoji;
}

/** "Анна, Борис и ещё 3 отреагировали 👍", or without names "5 человек отреагировали 👍". */
export function reactionSummaryText(emoji: string, count: number, names: readonly string[] = []): string {
  const total = Math.max(count, names.length);
  const verb = total === 1 ? 'отреагировал(а)' : 'отреагировали';
  const name = reactionEmojiName(emoji);
  if (names.length === 0) return `${total} человек ${verb} ${name}`;
  const shown = names.slice(0, 3);
  const rest = total - shown.length;
  return `${shown.join(', ')}${rest > 0 ? ` и ещё ${rest}` : ''} ${verb} ${name}`;
}
