// Compact profile cards read for shared profiles: one read per person, gathered into requests of at
// most four, one request at a time, forty a minute, and a cooldown after a failure that every card
// on screen honours alike.
import type { RequestOutcome } from '../../../services/api/apiClient';
import { profileSharePageSchema, type ProfileShareCard } from '../../../shared/wire/profileShare';

export type CardRead =
  | { state: 'idle' | 'loading' | 'invalidated' }
  | { state: 'ready'; card: ProfileShareCard; readAt: number }
  | { state: 'error'; text: string };

export const CARD_TEXTS = {
  cooldown: 'Сейчас карточки нельзя загрузить. Попробуйте позже.',
  crowded: 'Слишком много карточек загружается. Попробуйте ещё раз.',
  timeout: 'Загрузка заняла слишком много времени.',
  failed: 'Не удалось загрузить карточку. Попробуйте ещё раз или откройте профиль.',
} as const;

const BATCH = 4;
const PER_MINUTE = 40;
const MINUTE = 60_000;
const WAITING_MAX = 32;
const DEADLINE_MS = 10_000;
const FRESH_MS = 5_000;
const MAX_READS = 200;
const COOLDOWN_MAX = 2_147_000;

export interface ReaderClock {
  now(): number;
  later(ms: number, run: () => void): () => void;
}

type Request = (path: string, init?: RequestInit) => Promise<RequestOutcome>;

interface Entry {
  read: CardRead;
  deadline: number;
  listeners: Set<() => void>;
}

export function createCardReader(request: Request, clock: ReaderClock) {
  const entries = new Map<string, Entry>();
  const waiting: string[] = [];
  const sentAt: number[] = [];
  let cooldownUntil = 0;
  let busy = false;
  let wake: (() => void) | null = null;

  const set = (id: string, read: CardRead) => {
    const entry = entries.get(id);
    if (!entry) return;
    entry.read = read;
    for (const listener of [...entry.listeners]) listener();
  };
  const entryOf = (id: string): Entry | null => {
    const found = entries.get(id);
    if (found) return found;
    if (entries.size >= MAX_READS) {
      for (const [other, entry] of entries) if (entry.listeners.size === 0 && entries.size >= MAX_READS) entries.delete(other);
      if (entries.size >= MAX_READS) return null;
    }
    const entry: Entry = { read: { state: 'idle' }, deadline: 0, listeners: new Set() };
    entries.set(id, entry);
    return entry;
  };

  const schedule = (at: number) => {
    wake?.();
    wake = clock.later(Math.max(0, at - clock.now()), () => {
      wake = null;
      void pump();
    });
  };

  const coolDown = (outcome: RequestOutcome | null) => {
    const body = outcome?.отказ;
    const fromBody = typeof body?.retryAfterMs === 'number' && Number.isFinite(body.retryAfterMs) ? body.retryAfterMs : 0;
    const told = Math.max(outcome?.ждатьМс ?? 0, fromBody);
    const wait = told > 0 ? told : outcome?.status === 429 ? MINUTE : 1000;
    cooldownUntil = clock.now() + Math.min(COOLDOWN_MAX, Math.max(1000, wait));
  };

  async function pump(): Promise<void> {
    if (busy || waiting.length === 0) return;
    const now = clock.now();
    if (now < cooldownUntil) return schedule(cooldownUntil);
    while (sentAt.length > 0 && now - sentAt[0] >= MINUTE) sentAt.shift();
    if (sentAt.length >= PER_MINUTE) return schedule(sentAt[0] + MINUTE);
    const ids: string[] = [];
    while (waiting.length > 0 && ids.length < Math.min(BATCH, PER_MINUTE - sentAt.length)) {
      const id = waiting.shift()!;
      const entry = entries.get(id);
      if (!entry || entry.read.state !== 'loading') continue;
      if (entry.deadline <= now) set(id, { state: 'error', text: CARD_TEXTS.timeout });
      else ids.push(id);
    }
    if (ids.length === 0) return;
    busy = true;
    sentAt.push(now);
    const controller = new AbortController();
    const earliest = Math.min(...ids.map((id) => entries.get(id)!.deadline));
    const stop = clock.later(earliest - now, () => controller.abort());
    let outcome: RequestOutcome | null = null;
    let cards: ProfileShareCard[] | null = null;
    try {
      outcome = await request('/api/users/profile-previews', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ ids }), signal: controller.signal });
      const parsed = outcome.ok ? profileSharePageSchema.safeParse(await outcome.json()) : null;
      const exact = parsed?.success && parsed.data.cards.length === ids.length && ids.every((id) => parsed.data.cards.some((card) => card.id === id));
      cards = exact ? parsed.data.cards : null;
    } catch {
      // A thrown request is a failure like any other.
    } finally {
      stop();
      busy = false;
    }
    if (cards) {
      const readAt = clock.now();
      for (const card of cards) set(card.id, { state: 'ready', card, readAt });
    } else {
      // A refused or malformed answer: the same cooldown for every card.
      coolDown(outcome?.ok ? null : outcome);
      for (const id of ids) set(id, { state: 'error', text: controller.signal.aborted ? CARD_TEXTS.timeout : CARD_TEXTS.failed });
    }
    void pump();
  }

  return {
    get(id: string): CardRead {
      return entries.get(id)?.read ?? { state: 'idle' };
    },
    subscribe(id: string, listener: () => void): () => void {
      const entry = entryOf(id);
      entry?.listeners.add(listener);
      return () => entry?.listeners.delete(listener);
    },
    coolingDown: () => clock.now() < cooldownUntil,
    busy: () => busy,
    /** Asks for a read of a card on screen; the refusal text when it cannot start now. */
    read(id: string): string | null {
      const entry = entryOf(id);
      if (!entry) return null;
      const read = entry.read;
      const stale = read.state === 'idle' || read.state === 'invalidated' || read.state === 'error' || (read.state === 'ready' && clock.now() - read.readAt >= FRESH_MS);
      if (!stale) return null;
      if (clock.now() < cooldownUntil) return CARD_TEXTS.cooldown;
      if (waiting.length >= WAITING_MAX) return CARD_TEXTS.crowded;
      entry.deadline = clock.now() + DEADLINE_MS;
      waiting.push(id);
      set(id, { state: 'loading' });
      // A read still waiting at its deadline fails there, not when the budget next lets a request go.
      clock.later(DEADLINE_MS, () => {
        const at = waiting.indexOf(id);
        if (at < 0 || entry.read.state !== 'loading') return;
        waiting.splice(at, 1);
        set(id, { state: 'error', text: CARD_TEXTS.timeout });
      });
      queueMicrotask(() => void pump());
      return null;
    },
    /** The page went hidden: waiting reads go back to idle. */
    hide(): void {
      for (const id of waiting.splice(0)) set(id, { state: 'idle' });
    },
    /** The account, its sign-out generation or the own profile changed. */
    invalidate(id?: string): void {
      for (const [key, entry] of entries) if (id === undefined || key === id) if (entry.read.state === 'ready') set(key, { state: 'invalidated' });
    },
  };
}
