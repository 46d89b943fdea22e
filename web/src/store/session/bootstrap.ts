// The session's first picture: one bootstrap request seeds every slice; without it the slices
// load one by one.
import { запрос } from '../../services/api/apiClient';
import { applyCapabilityLevels } from '../../shared/capabilities';
import { применитьОтклонения } from '../../shared/ceilings';
import { guildSummarySchema, officialGuildSchema } from '../../shared/wire/guilds';
import { timerDelay } from '../../shared/timerDelay';
import { startJournal, endJournal, loadFriends, loadSupportUnread, loadBlocks, loadDms, pinSavePending, takeSignInPeople, type SignInPeople } from '../people';
import { loadGuilds, saveRailSoon, takeSignInGuilds, type SignInGuilds } from '../guilds';
import { takeReadMark, loadMutes, loadUnread, reconcilePersisted } from '../chat';
import { me } from '../core/currentUser';
import { readLocal, writeLocal } from '../core/localWrites';
import { latestRequest, newRequest, ownPrivacyAction } from '../core/ownedOperations';
import { app, inOneWrite, useApp } from '../core/useApp';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const CAT_COLLAPSED_PREFIX = STORAGE_KEYS.catCollapsedPrefix;
export const HIDE_MUTED_PREFIX = STORAGE_KEYS.hideMutedPrefix;
const COLLAPSED_KEY = STORAGE_KEYS.catCollapsedAll;

let retryTimer: ReturnType<typeof setTimeout> | null = null;
let loadedOnce = false;
let running = false;
const waiters = new Set<() => void>();

/** Resolves when the running bootstrap (with its retries) has ended; at once when none runs. */
export function ждатьСтарт(signal?: AbortSignal): Promise<void> {
  if (!running || signal?.aborted) return Promise.resolve();
  return new Promise((resolve) => {
    const done = () => {
      waiters.delete(done);
      signal?.removeEventListener('abort', done);
      resolve();
    };
    waiters.add(done);
    signal?.addEventListener('abort', done, { once: true });
  });
}

function releaseWaiters(): void {
  running = false;
  for (const done of [...waiters]) done();
}

type Body = Record<string, unknown>;
const isRecord = (value: unknown): value is Body => !!value && typeof value === 'object' && !Array.isArray(value);
const ids = (value: unknown): string[] => (Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : []);
const people = (value: unknown): Body[] => (Array.isArray(value) ? value.filter((item): item is Body => typeof (item as Body | null)?.steamId64 === 'string') : []);
const guildList = (value: unknown[]) => value.map((item) => guildSummarySchema.safeParse(item)).filter((item) => item.success).map((item) => item.data);

/** Categories collapsed under the older per-guild keys join the account's list once; the keys go. */
function mergeCollapsed(remote: string[]): void {
  const older: string[] = [];
  const keys: string[] = [];
  try {
    for (let index = 0; index < localStorage.length; index += 1) {
      const key = localStorage.key(index);
      if (key?.startsWith(CAT_COLLAPSED_PREFIX) && key !== COLLAPSED_KEY) keys.push(key);
    }
  } catch {
    // Without storage there is nothing older to merge.
  }
  for (const key of keys) {
    const saved = readLocal<unknown>(key, null);
    older.push(...(Array.isArray(saved) ? ids(saved) : isRecord(saved) ? Object.keys(saved).filter((id) => saved[id] === true) : []));
    writeLocal(key, null);
  }
  const merged = [...new Set([...remote, ...older])];
  takeSignInGuilds({ collapsed: merged });
  writeLocal(COLLAPSED_KEY, merged);
  if (merged.length !== remote.length) {
    void запрос('/api/me/collapsed', { method: 'PUT', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ collapsed: merged }) });
  }
}

function applyCapabilities(list: unknown[]): void {
  const errors = applyCapabilityLevels(list);
  if (errors.length > 0) console.warn('capabilities: policy was not applied', errors);
}

function applyCeilings(value: unknown): void {
  try {
    const refusals = применитьОтклонения(value as never);
    if (refusals.length > 0) console.warn(`потолки: отклонения не применены — ${refusals.join('; ')}`);
  } catch (error) {
    console.warn('потолки: отклонения не применены —', error);
  }
}

/** The optional slices that need no loader of their own. */
function seedRest(body: Body, pinsTouched: boolean): void {
  const update: SignInPeople & SignInGuilds = {};
  if (Array.isArray(body.dmPins) && !pinsTouched && !pinSavePending()) {
    update.dmPins = ids(body.dmPins);
    writeLocal(STORAGE_KEYS.dmPins, update.dmPins);
  }
  if (Array.isArray(body.blocks)) update.blocked = people(body.blocks);
  if (Array.isArray(body.ignores)) update.ignored = people(body.ignores);
  if (isRecord(body.активные)) {
    if (Array.isArray(body.активные.разрешили)) update.активныеРазрешили = new Set(ids(body.активные.разрешили));
    if (Array.isArray(body.активные.контакты)) update.контакты = people(body.активные.контакты);
  }
  if (Array.isArray(body.guilds)) update.guilds = guildList(body.guilds);
  if (body.officialGuild !== undefined) {
    const official = officialGuildSchema.safeParse(body.officialGuild);
    update.officialGuild = official.success ? official.data : null;
  }
  const { guilds, officialGuild, ...lists } = update;
  inOneWrite(() => {
    takeSignInPeople(lists);
    takeSignInGuilds({ ...(guilds ? { guilds } : {}), ...(officialGuild !== undefined ? { officialGuild } : {}) });
  });
  const user = me();
  if (update.guilds && user) saveRailSoon(user.steamId64, update.guilds);
  if (typeof body.supportUnread === 'number') void loadSupportUnread(body.supportUnread);
  if (Array.isArray(body.collapsed)) mergeCollapsed(ids(body.collapsed));
  if (isRecord(body.reads)) {
    for (const [channelId, at] of Object.entries(body.reads)) if (typeof at === 'string') takeReadMark(channelId, at, undefined, false);
  }
}

/** GET /api/me/bootstrap: true when handled (also when a retry was scheduled), false on failure. */
export async function loadBootstrap(): Promise<boolean> {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
  running = true;
  const number = newRequest('bootstrap');
  const operation = ownPrivacyAction(undefined, 'bootstrap');
  const journal = startJournal();
  let pinsTouched = false;
  const stopWatching = useApp.subscribe((state, previous) => {
    if (state.dmPins !== previous.dmPins) pinsTouched = true;
  });
  const last = () => latestRequest('bootstrap', number);
  try {
    const answer = await operation.wait(запрос(loadedOnce ? '/api/me/bootstrap?reads=1' : '/api/me/bootstrap'));
    if (!answer.ok) return false;
    const outcome = answer.value;
    if (outcome.status === 503 || (outcome.status === 429 && !app().friendsLoaded)) {
      const wait = Math.max(1000, outcome.ждатьМс || Number(outcome.отказ?.retryAfterMs) || 0);
      retryTimer = setTimeout(() => void loadBootstrap(), timerDelay(outcome.status === 503 ? wait * (1 + Math.random()) : wait));
      return true;
    }
    const read = outcome.ok ? await operation.wait(outcome.json()) : null;
    if (read && !read.ok) return false;
    const body = read?.value;
    if (!isRecord(body) || !Array.isArray(body.dms) || !isRecord(body.friends) || !isRecord(body.unread) || !isRecord(body.mutes)) {
      if (last()) releaseWaiters();
      return false;
    }
    loadedOnce = true;
    stopWatching();
    // A missing list clears the deviations; a missing capability list leaves the policy as it was.
    applyCeilings(body.потолки ?? []);
    if (Array.isArray(body.capabilities)) applyCapabilities(body.capabilities);
    seedRest(body, pinsTouched);
    const [dms, unread] = await Promise.all([
      loadDms(body.dms, journal),
      loadUnread(body.unread),
      loadFriends(body.friends),
      loadMutes({ mutes: body.mutes, ...(isRecord(body.levels) ? { levels: body.levels } : {}) }),
    ]);
    if (dms && unread && operation.current()) reconcilePersisted();
    if (last()) releaseWaiters();
    return true;
  } finally {
    stopWatching();
    endJournal(journal);
    operation.release();
  }
}

export const стартЦеликом = loadBootstrap;

/** Without a bootstrap: the slices one by one. */
export async function loadSlicesApart(): Promise<void> {
  await Promise.all([loadGuilds(), loadBlocks(), loadFriends(), loadSupportUnread()]);
  const [dms, unread] = await Promise.all([loadDms(), loadUnread()]);
  if (dms && unread) reconcilePersisted();
}

export function resetBootstrap(): void {
  loadedOnce = false;
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
  releaseWaiters();
}
