// The words of the home activity panel: who is where, the place line, and the button into a room.
import type { Person, VoiceActivity } from '../../kit/friendsActivity';

/** Two names joined by "и", or the first two and how many more. */
export function peopleNames(people: readonly Person[]): string {
  if (people.length <= 2) return people.map((person) => person.name).join(' и ');
  return `${people[0].name}, ${people[1].name} и ещё ${people.length - 2}`;
}

/** A room's card names its friends, up to two; everyone else there only counts towards "и ещё". */
export function roomPeopleNames(entry: VoiceActivity): string {
  const named = entry.друзья.slice(0, 2);
  const rest = entry.друзья.length + entry.others.length - named.length;
  return rest === 0 ? peopleNames(named) : `${named.map((person) => person.name).join(', ')} и ещё ${rest}`;
}

export function whereWords(entry: VoiceActivity): string {
  if (entry.group !== null || entry.room === 'group') return 'В групповом звонке';
  if (entry.dm || entry.room === 'dm') return 'В личном звонке';
  return 'В голосовом канале';
}

/** The place under the names: the server and the room, or the group and its call. */
export function placeLine(entry: VoiceActivity): [string, string] | null {
  if (entry.group !== null) return [entry.group, 'Групповой звонок'];
  if (entry.channelId !== null && !entry.dm) return [entry.guildName ?? 'Сервер', entry.channelName ?? ''];
  return null;
}

/** The way into the room: open it when the user is already there, else step in; none for hidden or private calls. */
export function roomButton(entry: VoiceActivity): { text: string; label: string } | null {
  const place = placeLine(entry);
  if (place === null) return null;
  const name = entry.group !== null ? entry.group : (entry.channelName ?? '');
  if (!entry.withMe) return { text: 'Зайти', label: `Зайти в «${name}»` };
  return { text: 'Открыть', label: entry.group !== null ? `Открыть группу «${name}»` : `Открыть канал «${name}»` };
}
