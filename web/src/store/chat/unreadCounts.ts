// Unread counts from the service's read times, and the read state the sign-in record brings along.
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { applyReads, saveReadState } from './readState';
import { HISTORY_LIMIT_MS } from './historyReads';
import { writeLocal } from '../core/localWrites';
import { ownPrivacyAction } from '../core/ownedOperations';
import { app } from '../core/useApp';
import { setChat } from './setChat';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const times = z.record(z.string(), z.string());
const unreadAnswerSchema = z.object({
  reads: times.default({}),
  channelGuild: z.record(z.string(), z.string()).optional(),
  mentionReads: times.optional(),
  myRoleIds: z.array(z.string()).optional(),
  myRolesByGuild: z.record(z.string(), z.array(z.string())).optional(),
  settingsGuilds: z.array(z.string()).optional(),
  непрочитано: z.record(z.string(), z.number().int().nonnegative()).optional(),
});

const laterThan = (at: string, known: string | undefined) => known === undefined || Date.parse(at) > Date.parse(known);

/**
 * Channels whose last message is newer than their read time count as unread (the service's count, or
 * 1); a newer mention marks them mentioned. Counts and mentions already shown stay.
 */
function unreadFromReads(
  reads: Readonly<Record<string, string>>,
  counts: Readonly<Record<string, number>> = {},
  mentionReads: Readonly<Record<string, string>> = {},
): void {
  setChat((state) => {
    const unread = { ...state.unread };
    const mentioned = { ...state.mentioned };
    for (const [channelId, at] of Object.entries(reads)) {
      if ((unread[channelId] ?? 0) > 0) continue;
      if (laterThan(at, state.lastRead[channelId])) unread[channelId] = counts[channelId] > 0 ? counts[channelId] : 1;
    }
    for (const [channelId, at] of Object.entries(mentionReads)) {
      if (mentioned[channelId]) continue;
      if (laterThan(at, state.lastRead[channelId])) mentioned[channelId] = true;
    }
    return { unread, mentioned };
  });
  saveReadState();
}

function apply(data: z.infer<typeof unreadAnswerSchema>): void {
  unreadFromReads(data.reads, data.непрочитано, data.mentionReads);
  setChat({
    ...(data.channelGuild ? { channelGuild: data.channelGuild } : {}),
    ...(data.myRoleIds ? { myRoleIds: new Set(data.myRoleIds) } : {}),
    ...(data.myRolesByGuild ? { myRolesByGuild: data.myRolesByGuild } : {}),
    ...(data.settingsGuilds ? { settingsGuilds: new Set(data.settingsGuilds) } : {}),
  });
}

let running: Promise<boolean> | null = null;
let again = false;

async function once(): Promise<boolean> {
  const operation = ownPrivacyAction(undefined, 'unread');
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), HISTORY_LIMIT_MS)));
  const answer = await operation.wait(Promise.race([запрос('/api/me/unread'), late]));
  clearTimeout(timer);
  if (!answer.ok || !answer.value?.ok) return operation.release(), false;
  const parsed = unreadAnswerSchema.safeParse(await answer.value.json());
  const current = operation.current();
  operation.release();
  // A newer call was made meanwhile: this answer is older than what it asked for.
  if (!current || again || !parsed.success) return false;
  apply(parsed.data);
  return true;
}

/** One load at a time; a call during a load makes it run once more afterwards. `data` is applied as is. */
export function loadUnread(data?: unknown): Promise<boolean> {
  if (data !== undefined) {
    const parsed = unreadAnswerSchema.safeParse(data);
    if (running) again = true;
    if (parsed.success) apply(parsed.data);
    return Promise.resolve(parsed.success);
  }
  if (running) {
    again = true;
    return running;
  }
  running = (async () => {
    const isCurrent = captureSessionOwner();
    let ok: boolean;
    do {
      again = false;
      ok = await once();
    } while (again && isCurrent());
    return ok;
  })().finally(() => (running = null));
  return running;
}

const CHANNEL_GUILD_KEEP = 500;

/**
 * After a full load of DMs and unread counts: `channelGuild` keeps 500 entries (those without read
 * state go first, then the longest unread), and read state of channels known nowhere is dropped.
 */
export function reconcilePersisted(): void {
  setChat((state) => {
    const withState = (id: string) => state.lastRead[id] !== undefined || (state.unread[id] ?? 0) > 0 || state.mentioned[id] === true;
    const readAt = (id: string) => Date.parse(state.lastRead[id] ?? '') || 0;
    const order = Object.keys(state.channelGuild).sort((a, b) => Number(withState(b)) - Number(withState(a)) || readAt(b) - readAt(a));
    const channelGuild = Object.fromEntries(order.slice(0, CHANNEL_GUILD_KEEP).map((id) => [id, state.channelGuild[id]]));
    const dms = new Set(state.dms.map((dm) => dm.id));
    const known = (id: string) => id in channelGuild || dms.has(id);
    const keep = <T,>(map: Record<string, T>) => Object.fromEntries(Object.entries(map).filter(([id]) => known(id)));
    return { channelGuild, unread: keep(state.unread), lastRead: keep(state.lastRead), mentioned: keep(state.mentioned) };
  });
  saveReadState();
}

/** Channels a guild's answer found unread take their counts. */
export const addUnreadCounts = (counts: Readonly<Record<string, number>>): void => setChat((state) => ({ unread: { ...state.unread, ...counts } }));

/** The read state and mutes that come with the sign-in record. */
export function seedReadState(reads: unknown, mutes: unknown): void {
  const muteMap = z.record(z.string(), z.string().nullable()).safeParse(mutes);
  if (muteMap.success) {
    setChat({ mutes: muteMap.data });
    writeLocal(STORAGE_KEYS.mutes, app().mutes);
  }
  if (reads && typeof reads === 'object' && !Array.isArray(reads)) applyReads(reads as Record<string, unknown>);
}
