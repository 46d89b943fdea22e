// Direct messages, friends and blocks.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { readLastPlace } from '../../services/cache/lastPlace';
import { dmSummarySchema, readDirectDmResponse, type DmSummary } from '../../shared/wire/people';
import { текстОграничения, текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { applyJournal, startJournal, endJournal, resetDmJournals, type DmJournal } from './dmJournal';
import { markUnread, saveReadState, selectDm } from '../chat';
import { me } from '../core/currentUser';
import { writeLocal } from '../core/localWrites';
import { moveTo, объяснитьОтказ, serviceToast } from '../view';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { setPeople } from './setPeople';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const PINS_MAX = 20;

export function sortDmsByActivity<T extends { lastMessage?: { createdAt?: string } | null; createdAt?: string }>(list: readonly T[]): T[] {
  const at = (dm: T) => Math.max(Date.parse(dm.lastMessage?.createdAt ?? '') || 0, Date.parse(dm.createdAt ?? '') || 0);
  return [...list].sort((a, b) => at(b) - at(a));
}

// Loads are numbered: a `dm:sync` relies on a load that started after it, and a load that a newer
// one overtook stores nothing.
let dmLoads = 0;
let lastStored = 0;
const inFlight = new Map<number, Promise<boolean>>();
let memoryApplied = false;
let syncFrames = 0;
let syncTimer: ReturnType<typeof setTimeout> | null = null;

function readDms(raw: unknown): DmSummary[] | null {
  if (!Array.isArray(raw)) return null;
  return raw.map((item) => dmSummarySchema.safeParse(item)).filter((item) => item.success).map((item) => item.data);
}

/** DMs whose last message came after the last read get an unread mark. */
function unreadMarks(state: AppState, dms: readonly DmSummary[]): string[] {
  const own = me()?.steamId64;
  const unread: string[] = [];
  for (const dm of dms) {
    const last = dm.lastMessage;
    const read = state.lastRead[dm.id];
    if (!last?.createdAt || !read || last.authorId === own || (state.unread[dm.id] ?? 0) > 0) continue;
    if (Date.parse(last.createdAt) > Date.parse(read)) unread.push(dm.id);
  }
  return unread;
}

/** The tab's remembered DM opens once the list is in, or the view goes home when it is gone. */
function applyViewMemory(dms: readonly DmSummary[]): void {
  if (memoryApplied) return;
  memoryApplied = true;
  const place = readLastPlace();
  if (place?.вид !== 'dm') return;
  const state = app();
  const onIt = state.view === 'dm' && state.currentDmId === place.dmId;
  if (!dms.some((dm) => dm.id === place.dmId)) {
    if (onIt) moveTo({ view: 'home', currentDmId: null });
    return;
  }
  const untouched = (state.view === 'home' && state.currentDmId === null && state.currentGuildId === null) || (onIt && state.currentChannelId !== place.dmId);
  if (untouched) selectDm(place.dmId);
}

/** GET /api/dms, or the bootstrap's list with the journal it kept while loading; true once stored. */
export function loadDms(list?: unknown, journal?: DmJournal): Promise<boolean> {
  const number = (dmLoads += 1);
  const own = journal ?? startJournal();
  const owner = captureSessionOwner();
  const done = (async () => {
    try {
      let raw = list;
      if (raw === undefined) {
        const outcome = await запрос('/api/dms');
        if (!outcome.ok) return false;
        raw = await outcome.json().catch(() => null);
      }
      if (number !== dmLoads || !owner()) return false;
      const parsed = readDms(raw);
      if (!parsed) return false;
      const dms = applyJournal(parsed, own);
      // Too many membership changes crossed this load: its list is stale, a fresh one follows.
      if (!dms) {
        scheduleDmLoad();
        return false;
      }
      inOneWrite(() => {
        const unread = unreadMarks(app(), dms);
        setPeople({ dms: sortDmsByActivity(dms) });
        if (unread.length) markUnread(unread);
      });
      saveReadState();
      lastStored = number;
      applyViewMemory(dms);
      return true;
    } finally {
      endJournal(own);
    }
  })();
  // A load from a given list ends before it is registered: its entry goes only after it was set.
  inFlight.set(number, done);
  const forget = () => void inFlight.delete(number);
  void done.then(forget, forget);
  return done;
}

/** After a `dm:sync` seen when `seen` loads had started: reload unless a newer load did or does it. */
function reloadAfterSync(seen: number): void {
  if (lastStored > seen) return;
  const newer = [...inFlight.keys()].filter((number) => number > seen);
  if (newer.length === 0) {
    void loadDms();
    return;
  }
  void inFlight.get(Math.max(...newer))?.then(() => reloadAfterSync(seen));
}

/** The DM list is reloaded 150 ms after the last call. */
function scheduleDmLoad(): void {
  const seen = dmLoads;
  if (syncTimer !== null) clearTimeout(syncTimer);
  syncTimer = setTimeout(() => {
    syncTimer = null;
    reloadAfterSync(seen);
  }, 150);
}

/** `dm:sync`: the service's DM list changed. */
export function acceptDmSync(): void {
  syncFrames += 1;
  scheduleDmLoad();
}

export const dmSyncFrameCount = (): number => syncFrames;

export function resetDms(): void {
  dmLoads += 1;
  inFlight.clear();
  memoryApplied = false;
  syncFrames = 0;
  if (syncTimer !== null) clearTimeout(syncTimer);
  syncTimer = null;
  // A pin save still waiting belongs to the account that made it.
  if (pinTimer !== null) clearTimeout(pinTimer);
  pinTimer = null;
  pinSave = null;
  resetDmJournals();
}

type DmOrRefusal = { dm: DmSummary } | { outcome: RequestOutcome } | null;

/** POST /api/dms for a person, without a word: null when the answer confirms nothing. */
export async function requestDm(userId: string): Promise<DmOrRefusal> {
  const user = me();
  if (!user) return null;
  const owner = captureSessionOwner();
  const outcome = await запрос('/api/dms', { method: 'POST', ...json({ steamId64: userId }) });
  if (!owner()) return null;
  if (!outcome.ok) return { outcome };
  const dm = readDirectDmResponse(await outcome.json().catch(() => null), user.steamId64, userId);
  if (!dm) return null;
  setPeople((state) => ({ dms: sortDmsByActivity([dm, ...state.dms.filter((item) => item.id !== dm.id)]) }));
  return { dm };
}

export async function ensureDm(userId: string): Promise<string | null> {
  const answer = await requestDm(userId);
  if (answer && 'outcome' in answer) {
    const { outcome } = answer;
    const code = outcome.отказ?.error;
    const text =
      текстОграничения(outcome.отказ) ??
      (code === 'dm-closed'
        ? 'Этот человек принимает сообщения и звонки только от друзей.'
        : code === 'not allowed'
          ? 'Написать можно тем, с кем есть общий сервер или переписка.'
          : outcome.status === 429
            ? текстОтказаПоЧастоте(outcome.отказ)
            : 'Не удалось открыть переписку. Попробуйте ещё раз.');
    serviceToast(`dm-open-${userId}`, 'Не получилось написать', text, { тон: 'отказ' });
    return null;
  }
  return answer?.dm.id ?? null;
}

export async function openDm(userId: string): Promise<void> {
  const id = await ensureDm(userId);
  if (id) selectDm(id);
}

/** `openDm` for a caller that may stop wanting it: nothing opens once `isCurrent()` fails. */
export async function openDmWithIdentity(
  userId: string,
  isCurrent: () => boolean,
): Promise<{ actor: string | null; targetId: string; dmId: string | null; current: boolean }> {
  const actor = me()?.steamId64 ?? null;
  const still = () => isCurrent() && actor !== null && me()?.steamId64 === actor;
  if (!still()) return { actor, targetId: userId, dmId: null, current: false };
  const dmId = await ensureDm(userId);
  const current = still();
  if (dmId && current) selectDm(dmId);
  return { actor, targetId: userId, dmId: current ? dmId : null, current };
}

/** Pinning a 21st conversation is refused and nothing is sent. */
let pinTimer: ReturnType<typeof setTimeout> | null = null;
// The latest save, from the change until its answer: until then the service's list is older.
let pinSave: object | null = null;
export const pinSavePending = (): boolean => pinSave !== null;
export function toggleDmPin(id: string): boolean {
  const pins = app().dmPins;
  const next = pins.includes(id) ? pins.filter((pin) => pin !== id) : [id, ...pins];
  if (next.length > PINS_MAX) {
    serviceToast('dm-pins-full', 'Переписки', 'Больше 20 закреплённых не бывает — открепите что-нибудь.');
    return false;
  }
  setPeople({ dmPins: next });
  writeLocal(STORAGE_KEYS.dmPins, next);
  if (pinTimer !== null) clearTimeout(pinTimer);
  const save = {};
  pinSave = save;
  pinTimer = setTimeout(() => {
    pinTimer = null;
    void sendPins(save, false);
  }, 500);
  return true;
}

/** Leaving the page: a pin change still waiting goes now, with keepalive. */
export function sendPinsNow(): void {
  if (pinTimer === null || pinSave === null) return;
  clearTimeout(pinTimer);
  pinTimer = null;
  void sendPins(pinSave, true);
}

async function sendPins(save: object, keepalive: boolean): Promise<void> {
  const owner = captureSessionOwner();
  const outcome = await запрос('/api/me/dm-pins', { method: 'PUT', ...json({ pins: app().dmPins }), keepalive });
  const latest = pinSave === save;
  if (latest) pinSave = null;
  if (!owner()) return;
  if (outcome.ok) {
    const body = (await outcome.json().catch(() => null)) as { pins?: unknown } | null;
    const pins = body?.pins;
    // The service's list wins unless the user changed the pins again meanwhile.
    if (latest && pinSave === null && Array.isArray(pins) && pins.length <= PINS_MAX && pins.every((pin) => typeof pin === 'string')) {
      setPeople({ dmPins: pins });
      writeLocal(STORAGE_KEYS.dmPins, pins);
    }
    return;
  }
  if (outcome.status === 0 && outcome.почему !== 'истекло') serviceToast('pinfail', 'Переписки', 'Закрепление не сохранилось — попробуйте ещё раз.');
  else {
    await объяснитьОтказ('Закрепление не сохранилось', outcome, {
      401: 'Вход закончился — войдите заново, и закрепление сохранится.',
      0: 'Не удалось связаться с сервером. Закрепление сохранится, когда связь вернётся.',
    });
  }
}

// Friend changes share one runner: at most 16 at once and one per person.
const friendJobs = new Set<string>();
const unknown = (outcome: RequestOutcome) => outcome.status === 0 || outcome.status === 408 || outcome.status >= 500;

async function friendChange(person: string, run: () => Promise<RequestOutcome>): Promise<RequestOutcome | 'busy' | 'stale'> {
  if (friendJobs.size >= 16 || friendJobs.has(person)) {
    serviceToast('friendship-busy', 'Друзья', 'Предыдущие действия ещё выполняются. Подождите и повторите.');
    return 'busy';
  }
  const owner = me()?.steamId64;
  friendJobs.add(person);
  try {
    const outcome = await run();
    return me()?.steamId64 === owner ? outcome : 'stale';
  } finally {
    friendJobs.delete(person);
  }
}

export async function addFriend(userId: string): Promise<string | null> {
  const outcome = await friendChange(userId, () => запрос('/api/friends/request', { method: 'POST', ...json({ steamId64: userId }) }));
  if (typeof outcome === 'string') return outcome;
  if (outcome.ok) {
    const body = (await outcome.json()) as { status?: unknown } | null;
    return body?.status === 'pending' || body?.status === 'accepted' ? null : 'unconfirmed';
  }
  if (unknown(outcome)) return 'unconfirmed';
  if (outcome.status === 429) return `too-many-requests:${outcome.ждатьМс}`;
  if (outcome.отказ?.error === 'standing') return `standing:${String(outcome.отказ.message ?? '')}`;
  return typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : 'error';
}

export async function respondFriend(userId: string, accept: boolean): Promise<void> {
  const outcome = await friendChange(userId, () => запрос('/api/friends/respond', { method: 'POST', ...json({ requester: userId, accept }) }));
  if (typeof outcome === 'string' || outcome.ok) return;
  if (unknown(outcome)) {
    serviceToast(`friend-respond-${userId}`, accept ? 'Заявка не принята' : 'Заявка не отклонена', 'Ответ на заявку не подтверждён. Проверьте данные перед повтором.');
    return;
  }
  await объяснитьОтказ(accept ? 'Заявка не принята' : 'Заявка не отклонена', outcome, {
    409: 'Список друзей заполнен — освободите место, чтобы принять заявку.',
    404: 'Заявку уже отозвали.',
  });
}

export async function blockUser(id: string): Promise<void> {
  const outcome = await запрос(`/api/users/${id}/block`, { method: 'POST' });
  if (outcome.ok) return;
  if (unknown(outcome)) serviceToast(`block-${id}`, 'Изменение блокировки не подтверждено', 'Не удалось подтвердить результат. Проверьте список перед повтором — изменение могло пройти.');
  else await объяснитьОтказ('Не удалось заблокировать', outcome, { 409: 'Список блокировок заполнен — снимите старую блокировку, чтобы добавить новую.' });
}

export const isBlocked = (id: string): boolean => app().blocked.some((person) => person.steamId64 === id);
export const isIgnored = (id: string): boolean => app().ignored.some((person) => person.steamId64 === id);
