// One event as the list, its page and the wizard's preview draw it: cover, time, interest, repeat,
// name, description and place, with the main button and the menu when it is not a preview.
import { CalendarBlank, DotsThree, MapPin, Repeat, SpeakerHigh, Users } from '@phosphor-icons/react';
import { useState, type ReactNode } from 'react';
import { resolveApiUrl } from '../../services/api/serviceOrigins';
import { countWithWord } from '../../shared/text';
import { подписьПовтора, type GuildEvent } from '../../store/guilds';
import { readEvent } from './wizardDraft';
import { eventFullDate, eventTimeLabel } from './eventTime';

export interface CardControls {
  кнопка: ReactNode;
  openMenu: (anchor: HTMLElement) => void;
}

export const INTERESTED = ['интересуется', 'интересуются', 'интересуются'] as const;

interface Props {
  event: GuildEvent;
  now: number;
  roomName: string | null;
  brief?: boolean;
  controls?: CardControls;
  открыть?: () => void;
}

export function EventCard({ event, now, roomName, brief = false, controls, открыть }: Props) {
  const stored = readEvent(event);
  const [coverFailed, setCoverFailed] = useState<string | null>(null);
  const interested = event.interested ?? 0;
  const repeat = stored.rule ? подписьПовтора(stored.rule) : null;
  const place = event.kind === 'external' ? (event.location ?? '') : (roomName ?? 'Голосовой канал');
  const open = открыть
    ? {
        role: 'button',
        tabIndex: 0,
        onClick: открыть,
        onKeyDown: (key: React.KeyboardEvent) => {
          if (key.target !== key.currentTarget || (key.key !== 'Enter' && key.key !== ' ')) return;
          key.preventDefault();
          открыть();
        },
      }
    : {};
  return (
    <article className="event-card" data-opens={открыть ? 'true' : undefined} aria-label={event.name} {...open}>
      {stored.cover ? (
        coverFailed === stored.cover ? (
          <div className="event-card-cover event-card-cover-lost">Обложка недоступна</div>
        ) : (
          <img className="event-card-cover" src={resolveApiUrl(stored.cover)} alt="" onError={() => setCoverFailed(stored.cover)} />
        )
      ) : null}
      <div className="event-card-body">
        <div className="event-card-meta">
          <span className="event-card-time" data-live={event.status === 'active' ? 'true' : undefined} title={eventFullDate(event.startsAt)}>
            <CalendarBlank size={16} aria-hidden="true" />
            {eventTimeLabel(event, now)}
          </span>
          <span className="event-card-interest">
            <Users size={16} aria-hidden="true" />
            {countWithWord(interested, INTERESTED)}
          </span>
          {repeat ? (
            <span className="event-card-repeat">
              <Repeat size={16} aria-hidden="true" />
              {repeat}
            </span>
          ) : null}
        </div>
        <h3 className="event-card-name">{event.name}</h3>
        {event.description ? <p className={brief ? 'event-card-text event-card-text-short' : 'event-card-text'}>{event.description}</p> : null}
        <div className="event-card-foot">
          <span className="event-card-place">
            {event.kind === 'external' ? <MapPin size={16} aria-hidden="true" /> : <SpeakerHigh size={16} aria-hidden="true" />}
            <span>{place}</span>
          </span>
          {controls ? (
            <span className="event-card-actions" onClick={(click) => click.stopPropagation()} onKeyDown={(key) => key.stopPropagation()}>
              <button type="button" className="event-card-more" aria-label={`Действия с событием «${event.name}»`} aria-haspopup="menu" onClick={(click) => controls.openMenu(click.currentTarget)}>
                <DotsThree size={22} weight="bold" aria-hidden="true" />
              </button>
              {controls.кнопка}
            </span>
          ) : null}
        </div>
      </div>
    </article>
  );
}
