// Whom the new-conversation dialog offers, in what order, what a query finds and what the lines
// around the list say.
import type { PresenceStatus } from '../../../kit/presence';
import type { PickerCandidate } from '../../../shared/wire/peoplePickerResponses';
import type { DmSummary } from '../../../shared/wire/people';
import { сравнитьИмена } from '../../../shared/text';

export const GROUP_CEILING = 10;
export const OTHERS_MAX = GROUP_CEILING - 1;
export const SEARCH_FROM = 3;

export type PoolPerson = PickerCandidate;

const STATUS_RANK: Record<PresenceStatus, number> = { online: 0, dnd: 1, idle: 2, offline: 3 };

export interface PoolSources {
  me: string;
  preselected: readonly { steamId64: string; name: string; avatar: string | null }[];
  candidates: readonly PickerCandidate[] | null;
  friends: readonly Record<string, unknown>[];
  dms: readonly DmSummary[];
  blocked: ReadonlySet<string>;
  nicknames: Record<string, string>;
  statusOf: (id: string) => PresenceStatus;
}

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const bare = (steamId64: string, name: string, avatar: string | null, друг = false, online = false): PoolPerson => ({ steamId64, name, avatar, online, друг, общие: [], username: null, badge: null });

export const shownName = (person: { steamId64: string; name: string }, nicknames: Record<string, string>): string => nicknames[person.steamId64] || person.name;

export function buildPool(sources: PoolSources): PoolPerson[] {
  const byId = new Map<string, PoolPerson>();
  const add = (person: PoolPerson) => {
    if (!byId.has(person.steamId64)) byId.set(person.steamId64, person);
  };
  sources.preselected.forEach((person) => add(bare(person.steamId64, person.name, person.avatar)));
  if (sources.candidates) sources.candidates.forEach(add);
  else {
    for (const friend of sources.friends) {
      const id = text(friend.steamId64);
      if (id) add(bare(id, text(friend.name) ?? id, text(friend.avatar), true, friend.online === true));
    }
    for (const dm of sources.dms) for (const member of dm.members) add(bare(member.steamId64, member.name, member.avatar));
  }
  byId.delete(sources.me);
  for (const id of sources.blocked) byId.delete(id);
  const rank = new Map([...byId.keys()].map((id) => [id, STATUS_RANK[sources.statusOf(id)]]));
  return [...byId.values()].sort(
    (a, b) => Number(b.друг) - Number(a.друг) || rank.get(a.steamId64)! - rank.get(b.steamId64)! || сравнитьИмена(shownName(a, sources.nicknames), shownName(b, sources.nicknames)),
  );
}

export const normalQuery = (query: string): string => query.trim().toLocaleLowerCase('ru');

export function filterPool(pool: readonly PoolPerson[], query: string, nicknames: Record<string, string>): PoolPerson[] {
  const needle = normalQuery(query);
  if (needle === '') return [...pool];
  return pool.filter((person) => shownName(person, nicknames).toLocaleLowerCase('ru').includes(needle) || person.name.toLocaleLowerCase('ru').includes(needle));
}

export function hintText(chosen: number): string {
  if (chosen === 0) return `Кроме вас в группу можно позвать до ${OTHERS_MAX} человек. Отметьте одного — откроется переписка вдвоём.`;
  if (chosen === 1) return `Кроме вас — до ${OTHERS_MAX} человек. «Написать» откроет переписку вдвоём, «Собрать группу» — группу, куда можно звать ещё.`;
  return `Кроме вас в группу можно позвать до ${OTHERS_MAX} человек. «Создать группу» заведёт общую переписку — звать в неё можно и дальше.`;
}

export const CEILING_TIP = `В группе не больше ${GROUP_CEILING} человек`;

export type EmptyState =
  | { kind: 'skeleton' }
  | { kind: 'text'; text: string; retry?: 'search' | 'candidates' };

export function emptyState(state: { candidates: 'loading' | 'failed' | 'ready'; poolSize: number; query: string; search: 'idle' | 'running' | 'failed' | 'done' }): EmptyState {
  const needle = normalQuery(state.query);
  if (state.candidates === 'loading' && needle === '' && state.poolSize === 0) return { kind: 'skeleton' };
  if (state.search === 'running') return { kind: 'text', text: 'Ищем на ваших серверах…' };
  if (state.search === 'failed') return { kind: 'text', text: 'Не удалось получить результаты поиска.', retry: 'search' };
  if (state.poolSize === 0 && state.candidates === 'failed') return { kind: 'text', text: 'Список не загрузился — это не «некому написать».', retry: 'candidates' };
  if (state.poolSize === 0) return { kind: 'text', text: 'Пока некому написать — добавьте друзей или зайдите на сервер.' };
  if (needle.length > 0 && needle.length < SEARCH_FROM) return { kind: 'text', text: 'Наберите хотя бы три знака, чтобы искать на серверах.' };
  return { kind: 'text', text: 'Никого с таким именем — ни среди своих, ни на ваших серверах.' };
}
