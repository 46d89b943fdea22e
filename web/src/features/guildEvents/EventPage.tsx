// One event's page: the full card, who made it and when it ends, and the people interested in it.
import { ArrowLeft } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Avatar } from '../../kit/Avatar';
import { countWithWord } from '../../shared/text';
import { интересующиеся, type GuildEvent, type InterestedUser } from '../../store/guilds';
import { INTERESTED } from './EventCard';

export type PageTab = 'инфо' | 'люди';
const SKELETON_ROWS = 6;

interface Props {
  event: GuildEvent;
  card: ReactNode;
  tab: PageTab;
  onTab: (tab: PageTab) => void;
  onBack: () => void;
  creator: { name: string; avatar: string | null } | null;
}

export function EventPage({ event, card, tab, onTab, onBack, creator }: Props) {
  const interested = event.interested ?? 0;
  const ends = typeof event.endsAt === 'string' ? new Date(event.endsAt).toLocaleString('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' }) : null;
  return (
    <div className="event-page">
      <button type="button" className="event-back" onClick={onBack}>
        <ArrowLeft size={16} aria-hidden="true" />
        Все мероприятия
      </button>
      {card}
      <div className="event-tabs" role="tablist" aria-label="Разделы события">
        <button type="button" role="tab" aria-selected={tab === 'инфо'} onClick={() => onTab('инфо')}>
          Информация о событии
        </button>
        <button type="button" role="tab" aria-selected={tab === 'люди'} onClick={() => onTab('люди')}>
          {countWithWord(interested, INTERESTED)}
        </button>
      </div>
      <div role="tabpanel" className="event-tab-body">
        {tab === 'инфо' ? (
          <dl className="event-facts">
            {creator ? (
              <div>
                <dt>Создатель</dt>
                <dd className="event-person">
                  <Avatar name={creator.name} src={creator.avatar} size={24} />
                  {creator.name}
                </dd>
              </div>
            ) : null}
            {ends ? (
              <div>
                <dt>Окончание</dt>
                <dd>{ends}</dd>
              </div>
            ) : null}
          </dl>
        ) : (
          <InterestedList event={event} />
        )}
      </div>
    </div>
  );
}

type People = { users: InterestedUser[]; next: string | null; error: string | null; loading: boolean };

function InterestedList({ event }: { event: GuildEvent }) {
  const [people, setPeople] = useState<People>({ users: [], next: null, error: null, loading: true });
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);
  const read = async (after?: string) => {
    setPeople((now) => ({ ...now, loading: true, error: null }));
    const outcome = await интересующиеся(event.guildId, event.id, after);
    if (!alive.current) return;
    setPeople((now) =>
      outcome.ok ? { users: [...(after === undefined ? [] : now.users), ...outcome.данные.users], next: outcome.данные.next, error: null, loading: false } : { ...now, error: outcome.текст, loading: false },
    );
  };
  // eslint-disable-next-line react-hooks/exhaustive-deps, react-hooks/set-state-in-effect
  useEffect(() => void read(), [event.id]);
  const rows = Math.min(SKELETON_ROWS, Math.max(1, (event.interested ?? 0) - people.users.length));
  return (
    <div className="event-people">
      <ul>
        {people.users.map((user) => (
          <li key={user.id} className="event-person">
            <Avatar name={user.name} src={user.avatar} size={32} />
            {user.name}
          </li>
        ))}
        {people.loading ? Array.from({ length: rows }, (_, i) => <li key={`wait-${i}`} className="event-person event-person-wait" aria-hidden="true" />) : null}
      </ul>
      {!people.loading && !people.error && people.users.length === 0 ? <p className="event-hint">Пока никто не отметил «Интересует».</p> : null}
      {people.error ? (
        <p className="event-error" role="alert">
          {people.error}{' '}
          <button type="button" className="button small" onClick={() => void read(people.users.length > 0 ? (people.next ?? undefined) : undefined)}>
            Повторить
          </button>
        </p>
      ) : null}
      {people.next && !people.loading && !people.error ? (
        <button type="button" className="button small" onClick={() => void read(people.next ?? undefined)}>
          Показать ещё
        </button>
      ) : null}
    </div>
  );
}
