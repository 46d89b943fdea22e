// The commands that change reactions, and the expiry of the user's pending changes.
import { newUuid } from '../../shared/uuid';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { serverNow } from '../../services/api/serverClock';
import { REACTION_REQUEST_TTL_MS } from '../../shared/chatLimits';
import { reactionEmoji } from './emojiCatalogue';
import { changeReactions, newestCopy, readReactionPatch } from './reactionCopies';
import { readReactions, resetReactionReads } from './reactionReads';
import { requestWithin } from '../../services/api/requestWithin';
import { resetReactionPreviews } from './reactionUsers';
import { объяснитьОтказ } from '../view';
import { resetWatched } from './watchedMessages';

const PENDING_MS = 10_000;
const ATTEMPT_MS = 5000;
const ATTEMPTS = 2;
const clientId = newUuid();
let requestNumber = 0;
const commands = new Map<string, AbortController>();
const pendingMessages = new Set<string>();
let expiryTimer: ReturnType<typeof setTimeout> | null = null;

function armExpiry(): void {
  if (expiryTimer !== null) clearTimeout(expiryTimer);
  expiryTimer = null;
  let earliest = Infinity;
  for (const id of [...pendingMessages]) {
    const entries = Object.values(newestCopy(id)?.reactionPending ?? {});
    if (entries.length === 0) pendingMessages.delete(id);
    for (const entry of entries) earliest = Math.min(earliest, entry.until);
  }
  if (earliest === Infinity) return;
  expiryTimer = setTimeout(() => {
    expiryTimer = null;
    const now = Date.now();
    for (const id of [...pendingMessages]) {
      if (!Object.values(newestCopy(id)?.reactionPending ?? {}).some((entry) => entry.until <= now)) continue;
      changeReactions(id, { вид: 'expire', through: now });
      void readReactions(id);
    }
    armExpiry();
  }, Math.max(0, earliest - Date.now()));
}

export async function toggleReaction(messageId: string, emoji: string): Promise<void> {
  const message = newestCopy(messageId);
  if (!message) return;
  const on = !message.reactions.some((reaction) => reaction.emoji === emoji && reaction.mine);
  const until = Date.now() + PENDING_MS;
  changeReactions(messageId, { вид: 'pending', emoji, on, until, emojis: reactionEmoji(emoji, message.emojis) });
  pendingMessages.add(messageId);
  armExpiry();
  const key = `${messageId}\u0000${emoji}`;
  commands.get(key)?.abort();
  const controller = new AbortController();
  commands.set(key, controller);
  let patched = false;
  let last: RequestOutcome | null = null;
  for (let attempt = 0; attempt < ATTEMPTS && !patched; attempt += 1) {
    requestNumber += 1;
    last = await requestWithin(
      `/api/messages/${encodeURIComponent(messageId)}/reactions`,
      { method: 'POST', body: JSON.stringify({ emoji, on, request: { clientId, number: requestNumber, expiresAt: Math.floor(serverNow() + REACTION_REQUEST_TTL_MS) } }) },
      ATTEMPT_MS,
      controller.signal,
    );
    if (controller.signal.aborted) return;
    if (last.ok) {
      const patch = readReactionPatch(await last.json());
      if (controller.signal.aborted) return;
      if (patch?.messageId === messageId) {
        changeReactions(messageId, { вид: 'patch', patch, authorized: true });
        patched = true;
      }
    } else if (last.status >= 400 && last.status < 500) break;
  }
  if (commands.get(key) === controller) commands.delete(key);
  changeReactions(messageId, { вид: 'settled', emoji, on, until });
  armExpiry();
  if (last && !last.ok) await объяснитьОтказ('Реакции', last);
  if (!patched) void readReactions(messageId);
}

/** One attempt; a usable answer is applied, a refusal explained. */
async function command(messageId: string, path: string): Promise<boolean> {
  const outcome = await запрос(path, { method: 'DELETE' });
  if (!outcome.ok) {
    await объяснитьОтказ('Реакции', outcome);
    return false;
  }
  const patch = readReactionPatch(await outcome.json());
  if (patch?.messageId === messageId) changeReactions(messageId, { вид: 'patch', patch, authorized: true });
  return true;
}

const reactionsPath = (messageId: string) => `/api/messages/${encodeURIComponent(messageId)}/reactions`;

export const removeReaction = (messageId: string, emoji: string, userId: string): Promise<boolean> =>
  command(messageId, `${reactionsPath(messageId)}/${encodeURIComponent(emoji)}/${encodeURIComponent(userId)}`);

export const clearEmojiReactions = (messageId: string, emoji?: string): Promise<boolean> =>
  command(messageId, emoji === undefined ? reactionsPath(messageId) : `${reactionsPath(messageId)}/${encodeURIComponent(emoji)}`);

export const clearReactions = (messageId: string): Promise<boolean> => clearEmojiReactions(messageId);

/** Sign-out: commands, reads, timers, previews and watched messages all end. */
export function resetReactions(): void {
  for (const controller of commands.values()) controller.abort();
  commands.clear();
  pendingMessages.clear();
  if (expiryTimer !== null) clearTimeout(expiryTimer);
  expiryTimer = null;
  resetReactionReads();
  resetReactionPreviews();
  resetWatched();
}
