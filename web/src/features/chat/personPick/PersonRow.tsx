// One person of a picker: face with presence and frame, the shown name with its marks, a second
// line saying who they are to the user, and a check.
import { useContext, type ReactNode } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { BadgeChip } from '../../../kit/Badges';
import type { PresenceStatus } from '../../../kit/presence';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import type { ServerTag } from '../../../kit/serverTagCard';
import { BOT_USER_ID } from '../../../shared/wire/common';
import { RowPlaceContext } from './PersonList';

export interface PickedPerson {
  steamId64: string;
  name: string;
  avatar: string | null;
  username?: string | null;
  друг?: boolean;
}

export interface PersonRowProps {
  к: PickedPerson;
  /** The user's private name for the person. */
  прозвище?: string | null;
  статус?: PresenceStatus;
  рамка?: string | null;
  звание?: string | null;
  тег?: ServerTag | null;
  /** What the person is doing now (a game, shared servers), drawn by the dialog. */
  срез?: ReactNode;
  /** The voice room the person sits in, which says more than anything else they do. */
  комната?: ReactNode;
  отмечен: boolean;
  /** Why the person cannot be picked; the row explains it in its tooltip. */
  нельзя?: string | null;
  переключить: () => void;
}

export function secondLine(person: PickedPerson, nickname: string | null | undefined, now: ReactNode): ReactNode {
  if (nickname && nickname !== person.name) return person.name;
  if (now) return now;
  if (person.username) return `@${person.username}`;
  return person.друг ? 'Друг' : 'Общая переписка';
}

export function PersonRow({ к, прозвище, статус, рамка = null, звание, тег, срез, комната, отмечен, нельзя, переключить }: PersonRowProps) {
  const place = useContext(RowPlaceContext);
  const shown = прозвище || к.name;
  const toggle = () => {
    if (!нельзя) переключить();
  };
  return (
    <div
      role="option"
      className="person-row"
      data-index={place?.index}
      tabIndex={place?.tabbable ? 0 : -1}
      aria-selected={отмечен}
      aria-disabled={нельзя ? true : undefined}
      title={нельзя ?? undefined}
      onFocus={() => place?.focused(place.index)}
      onClick={toggle}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        toggle();
      }}
    >
      <Avatar name={shown} seed={к.steamId64} src={к.avatar} size={32} presence={статус} рамка={рамка} />
      <span className="person-row-text">
        <span className="person-row-name">
          <span className="person-row-shown">{shown}</span>
          {звание ? <BadgeChip ключ={звание} /> : null}
          {тег ? <ServerTagMark tag={тег} /> : null}
          {BOT_USER_ID.test(к.steamId64) ? <span className="person-row-bot">бот</span> : null}
        </span>
        <span className="person-row-sub">{secondLine(к, прозвище, комната || срез)}</span>
      </span>
      <span className="person-row-check" aria-hidden="true">
        {отмечен ? '✓' : ''}
      </span>
    </div>
  );
}
