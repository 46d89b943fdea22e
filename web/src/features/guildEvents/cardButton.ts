// Which main button an event card carries.
import type { GuildEvent } from '../../store/guilds';

export const START_LEAD_MS = 15 * 60_000;

export type CardButton = 'Начать' | 'Присоединиться' | 'Интересует';

/** A manager may start an event from a quarter hour before it (or late); an active voice event is joined. */
export function cardButton(event: GuildEvent, now: number, manages: boolean): CardButton {
  if (event.status === 'active') return event.kind === 'external' ? 'Интересует' : 'Присоединиться';
  return manages && Date.parse(event.startsAt) - now <= START_LEAD_MS ? 'Начать' : 'Интересует';
}
