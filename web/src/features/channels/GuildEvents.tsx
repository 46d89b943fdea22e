// The server's events above its channels and on its voice rooms: the events button with the live
// event or the count, and a room's chip with its event's time; both open the events window.
import { CalendarBlank } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import * as store from '../../store';
import { chipLabel, chipRecheckMs, chipTip, eventsButtonLabel, roomEvent, type RoomEvent } from './roomEvents';

const NONE: readonly RoomEvent[] = [];
const STALE_MS = 1000;

const useEvents = (guildId: string): readonly RoomEvent[] => store.useGuildEvents((state) => state.сервера[guildId]?.events ?? NONE);

export function GuildEventsButton({ guildId, mayPlan }: { guildId: string; mayPlan: boolean }) {
  const events = useEvents(guildId);
  if (events.length === 0 && !mayPlan) return null;
  const { label, live } = eventsButtonLabel(events);
  return (
    <button type="button" className="guild-events-button" onClick={() => store.открытьСобытия(guildId, live ? { событие: live.id } : 'список')}>
      <CalendarBlank size={16} aria-hidden="true" />
      <span className="guild-events-label">{label}</span>
      {live ? <span className="guild-events-live">Сейчас</span> : null}
    </button>
  );
}

export function RoomEventChip({ guildId, channelId }: { guildId: string; channelId: string }) {
  const events = useEvents(guildId);
  // The clock is read again when the events change and at the next moment the words may change.
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const read = Date.now();
    const wait = read - now > STALE_MS ? 0 : chipRecheckMs(events, channelId, now);
    if (wait === null) return;
    const timer = setTimeout(() => setNow(Date.now()), wait);
    return () => clearTimeout(timer);
  }, [events, channelId, now]);
  const event = roomEvent(events, channelId, now);
  if (!event) return null;
  const tip = chipTip(event, now);
  return (
    <button
      type="button"
      className="room-event-chip"
      data-live={event.status === 'active' ? 'true' : undefined}
      aria-label={tip}
      data-tip={tip}
      onClick={() => store.открытьСобытия(guildId, { событие: event.id })}
    >
      <CalendarBlank size={12} aria-hidden="true" />
      {chipLabel(event, now)}
    </button>
  );
}
