// Pills at the edges of a sidebar's scroll area that point to mentions, unread rows and, where the
// list has voice rooms, occupied rooms outside its visible part; a click brings the nearest one to
// the middle.
import { useEffect, useState, type RefObject } from 'react';
import { Avatar } from '../kit/Avatar';
import { reducedMotion } from '../kit/motion';
import { склонение } from '../shared/text';
import type { VoiceUser } from '../store';
import './jumpPills.css';
import { watchScrolledList } from './watchScrolledList';

type Kind = 'упоминания' | 'непрочитанные' | 'голос';
type Where = 'above' | 'below';
interface Hidden {
  element: HTMLElement;
  kind: Kind;
  id: string;
}
interface Side {
  kind: Kind;
  nearest: HTMLElement;
  people: number;
  faces: VoiceUser[];
}
/** The voice rooms of a channel list: who sits where, and the room the user is in (never pointed at). */
export interface VoiceRooms {
  states: Record<string, VoiceUser[]>;
  ownRoom: string | null;
}

const WORDS: Record<Exclude<Kind, 'голос'>, string> = { упоминания: 'Новые упоминания', непрочитанные: 'Новые непрочитанные' };
const SIDE_WORDS: Record<Where, string> = { above: 'выше', below: 'ниже' };
export const ROWS_IN_PLACE = 'quoval:строки-на-месте';

function watched(area: HTMLElement, voice: VoiceRooms | undefined): Hidden[] {
  const rows: Hidden[] = [];
  for (const element of area.querySelectorAll<HTMLElement>('[data-unread="true"]')) {
    const row = element.closest<HTMLElement>('[data-ch-id]') ?? element;
    rows.push({ element: row, kind: element.dataset.mentioned === 'true' ? 'упоминания' : 'непрочитанные', id: row.dataset.chId ?? '' });
  }
  if (!voice) return rows;
  for (const row of area.querySelectorAll<HTMLElement>('[data-ch-id][data-voice="true"]')) {
    const id = row.dataset.chId as string;
    if (id !== voice.ownRoom && (voice.states[id]?.length ?? 0) > 0 && !rows.some((item) => item.element === row)) rows.push({ element: row, kind: 'голос', id });
  }
  return rows;
}

function sides(area: HTMLElement, voice: VoiceRooms | undefined): Record<Where, Side | null> {
  const box = area.getBoundingClientRect();
  const style = getComputedStyle(area);
  const top = box.top + (parseFloat(style.scrollPaddingTop) || 0);
  const bottom = box.bottom - (parseFloat(style.scrollPaddingBottom) || 0);
  const above: Hidden[] = [];
  const below: Hidden[] = [];
  for (const row of watched(area, voice)) {
    const rect = row.element.getBoundingClientRect();
    if (rect.bottom <= top) above.push(row);
    else if (rect.top >= bottom) below.push(row);
  }
  const pick = (list: Hidden[], nearestLast: boolean): Side | null => {
    for (const kind of ['упоминания', 'непрочитанные', 'голос'] as const) {
      const found = list.filter((row) => row.kind === kind);
      if (found.length === 0) continue;
      const people = kind === 'голос' ? found.flatMap((row) => voice?.states[row.id] ?? []) : [];
      return { kind, nearest: (nearestLast ? found.at(-1) : found[0])!.element, people: people.length, faces: people.slice(0, 3) };
    }
    return null;
  };
  return { above: pick(above, true), below: pick(below, false) };
}

export function JumpPills({ area, voice }: { area: RefObject<HTMLElement | null>; voice?: VoiceRooms }) {
  const [shown, setShown] = useState<Record<Where, Side | null>>({ above: null, below: null });
  useEffect(() => {
    const element = area.current;
    if (!element) return;
    return watchScrolledList(element, ['data-unread', 'data-mentioned'], () => setShown(sides(element, voice)), [ROWS_IN_PLACE, 'resize']);
  }, [area, voice]);

  const pill = (side: Side | null, where: Where) => {
    if (!side) return null;
    const label = side.kind === 'голос' ? `В голосе ${SIDE_WORDS[where]}: ${side.people} ${склонение(side.people, ['человек', 'человека', 'человек'])}` : `${WORDS[side.kind]} ${SIDE_WORDS[where]}`;
    return (
      <button type="button" className="jump-pill" data-side={where} data-kind={side.kind} aria-label={label} onClick={() => side.nearest.scrollIntoView({ block: 'center', behavior: reducedMotion() ? 'auto' : 'smooth' })}>
        {side.kind === 'голос' ? (
          <>
            <span>В голосе · {side.people}</span>
            {side.faces.map((person) => (
              <Avatar key={person.id} name={person.name} seed={person.id} src={person.avatar ?? null} size={16} />
            ))}
          </>
        ) : (
          WORDS[side.kind]
        )}
      </button>
    );
  };
  return (
    <>
      {pill(shown.above, 'above')}
      {pill(shown.below, 'below')}
    </>
  );
}
