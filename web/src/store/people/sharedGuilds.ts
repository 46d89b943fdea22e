// The servers the user shares with a person, and whether the person may be messaged. Asked of the
// service at most once per person every 5 s; failures pause that person, and a rate refusal pauses
// every lookup.
import { z } from 'zod';
import { create } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { пределФормы } from '../../shared/ceilings';
import { me } from '../core/currentUser';

const PEOPLE = 300;
const GAP_MS = 5000;
const NO_ANSWER_PAUSE_MS = 10_000;
const FAILURE_PAUSE_MS = 60_000;
const DEFAULT_WAIT_MS = 60_000;
const LONGEST_WAIT_MS = 600_000;

const guildId = z.string().min(1).max(64);
const answerSchema = z.object({
  guildIds: z.array(guildId).max(пределФормы('серверов на человека')),
  canDm: z.boolean().optional(),
  serviceGuildId: guildId.optional(),
});

interface SharedGuilds {
  lists: Record<string, string[]>;
  флаги: Record<string, boolean>;
  loading: ReadonlySet<string>;
}

export const useSharedGuilds = create<SharedGuilds>(() => ({ lists: {}, флаги: {}, loading: new Set() }));

let whose: string | null = null;
let поколение = 0;
let allUntil = 0;
const asked = new Map<string, number>();
const quietUntil = new Map<string, number>();

/** Sets a person's entry as the most recent one, dropping the oldest beyond the bound. */
function withNewest<V>(map: Readonly<Record<string, V>>, person: string, value: V): Record<string, V> {
  const next = { ...map };
  delete next[person];
  next[person] = value;
  const people = Object.keys(next);
  for (const old of people.slice(0, Math.max(0, people.length - PEOPLE))) delete next[old];
  return next;
}

function touchEntry(map: Map<string, number>, person: string, at: number): void {
  map.delete(person);
  map.set(person, at);
  if (map.size > PEOPLE) map.delete(map.keys().next().value as string);
}

function искать(person: string, on: boolean): void {
  useSharedGuilds.setState((state) => {
    const searching = new Set(state.loading);
    if (on) searching.add(person);
    else searching.delete(person);
    return { loading: searching };
  });
}

export function resetSharedGuilds(): void {
  поколение += 1;
  allUntil = 0;
  asked.clear();
  quietUntil.clear();
  useSharedGuilds.setState({ lists: {}, флаги: {}, loading: new Set() });
}

/** The signed-in account; the cache belongs to it and is emptied when it changes. */
function ownEntry(): string | null {
  const account = me()?.steamId64 ?? null;
  if (account !== whose) {
    resetSharedGuilds();
    whose = account;
  }
  return account;
}

export async function loadSharedGuilds(person: string): Promise<void> {
  if (!ownEntry()) return;
  const now = Date.now();
  if (now < allUntil || now < (quietUntil.get(person) ?? 0) || now - (asked.get(person) ?? -Infinity) < GAP_MS) return;
  if (useSharedGuilds.getState().loading.has(person)) return;
  const generation = поколение;
  touchEntry(asked, person, now);
  искать(person, true);
  const outcome = await запрос(`/api/users/${encodeURIComponent(person)}/shared-guilds`);
  if (generation !== поколение) return;
  искать(person, false);
  if (outcome.status === 429 || outcome.ждатьМс > 0) {
    allUntil = Math.max(allUntil, Date.now() + Math.min(outcome.ждатьМс > 0 ? outcome.ждатьМс : DEFAULT_WAIT_MS, LONGEST_WAIT_MS));
  }
  const parsed = outcome.ok ? answerSchema.safeParse(await outcome.json()) : null;
  if (!parsed?.success) {
    touchEntry(quietUntil, person, Date.now() + (outcome.status === 0 ? NO_ANSWER_PAUSE_MS : FAILURE_PAUSE_MS));
    return;
  }
  const { guildIds, canDm, serviceGuildId } = parsed.data;
  const list = serviceGuildId && !guildIds.includes(serviceGuildId) ? [...guildIds, serviceGuildId] : guildIds;
  useSharedGuilds.setState((state) => ({
    lists: withNewest(state.lists, person, list),
    ...(canDm !== undefined ? { флаги: withNewest(state.флаги, person, canDm) } : {}),
  }));
}

/** A direct message refused as closed: the person cannot be messaged. */
export function markClosedDm(person: string): void {
  if (!ownEntry()) return;
  useSharedGuilds.setState((state) => ({ флаги: withNewest(state.флаги, person, false) }));
}
