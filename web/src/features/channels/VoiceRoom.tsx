// What a voice room row carries below itself: who sits there, how they look and in what state, the
// folded faces, and how long the room has been occupied.
import { Crown, MicrophoneSlash, SpeakerSimpleSlash, VideoCamera } from '@phosphor-icons/react';
import { type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from 'react';
import type { AuthorLook } from '../chat';
import { Avatar } from '../../kit/Avatar';
import { BadgeRow } from '../../kit/Badges';
import { nameStyleAttributes } from '../../kit/cosmeticLook';
import { ServerTagMark } from '../../kit/ServerTagMark';
import { SoundBubbleMark } from '../../kit/SoundBubbleMark';
import type { VoiceUser } from '../../store';
import * as store from '../../store';
import { occupancyBadge } from '../../shared/entryRules';

const FACES = 4;

/** Occupancy and limit, each two digits, and the same in words for screen readers; a limit of 30 or more is not shown. */
export function VoiceCapacity({ inside, limit }: { inside: number; limit: number | undefined }) {
  const shown = occupancyBadge(inside, limit);
  if (shown === null) return null;
  return (
    <span className="occupancy" data-long={inside >= 100 ? '' : undefined}>
      <span aria-hidden="true">{shown}</span>
      <span className="sr-only">{`, занято ${inside} из ${limit}`}</span>
    </span>
  );
}

/** Up to four faces of a folded room and "+N" for the rest; the tip names them. */
export function foldedTip(people: readonly { name: string }[]): string {
  const names = people.slice(0, FACES).map((person) => person.name).join(', ');
  return people.length > FACES ? `${names} и ещё ${people.length - FACES}` : names;
}

/** `speaking`: who talks now in the user's own call. */
export function FoldedFaces({ people, channelName, speaking }: { people: readonly VoiceUser[]; channelName: string; speaking: ReadonlySet<string> }) {
  if (people.length === 0) return null;
  return (
    <span className="folded-faces" data-tip={foldedTip(people)}>
      {people.slice(0, FACES).map((person) => (
        <span key={person.id} className="folded-face" data-speaking={speaking.has(person.id) ? 'true' : undefined} aria-hidden="true">
          <Avatar name={person.name} seed={person.id} src={person.avatar ?? null} size={18} />
        </span>
      ))}
      {people.length > FACES ? (
        <span className="folded-more" aria-hidden="true">
          +{people.length - FACES}
        </span>
      ) : null}
      <span className="sr-only">{`, в «${channelName}» ${people.length}: ${people.map((person) => person.name).join(', ')}`}</span>
    </span>
  );
}

/** The user's own live call state, which stands in for the server's record of their row. */
export interface OwnLive {
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
  cam: boolean;
}

function soundMark(person: VoiceUser) {
  if (person.srvDeafened) return { icon: <SpeakerSimpleSlash size={14} />, text: 'Звук отключён модератором', mod: true };
  if (person.deafened) return { icon: <SpeakerSimpleSlash size={14} />, text: 'Не слышит', mod: false };
  if (person.srvMuted) return { icon: <MicrophoneSlash size={14} />, text: 'Микрофон отключён модератором', mod: true };
  if (person.muted) return { icon: <MicrophoneSlash size={14} />, text: 'Микрофон выключен', mod: false };
  return null;
}

interface OccupantsProps {
  people: readonly VoiceUser[];
  ownerId: string;
  admins: ReadonlySet<string>;
  me: string | undefined;
  /** Set while the user is connected to this room's call. */
  own: OwnLive | null;
  speaking: ReadonlySet<string>;
  nameOf: (person: VoiceUser) => string;
  lookOf: (person: VoiceUser) => AuthorLook;
  mayDrag: (person: VoiceUser) => boolean;
  onDragStart: (event: ReactPointerEvent<HTMLElement>, person: VoiceUser) => void;
  onMenu: (event: ReactMouseEvent, person: VoiceUser) => void;
  onWatch: (person: VoiceUser) => void;
}

export function Occupants({ people, ownerId, admins, me, own, speaking, nameOf, lookOf, mayDrag, onDragStart, onMenu, onWatch }: OccupantsProps) {
  return (
    <ul className="voice-members">
      {people.map((listed) => {
        const person = own && listed.id === me ? { ...listed, ...own } : listed;
        const sound = soundMark(person);
        const name = nameOf(person);
        const look = lookOf(person);
        const talking = own !== null && speaking.has(person.id);
        return (
          <li key={person.id}>
            <div
              role="button"
              tabIndex={0}
              className="voice-member"
              data-voice-member={person.id}
              data-speaking={talking ? 'true' : undefined}
              data-draggable={mayDrag(person) ? 'true' : undefined}
              onPointerDown={(event) => mayDrag(person) && onDragStart(event, person)}
              onContextMenu={(event) => {
                event.preventDefault();
                event.stopPropagation();
                onMenu(event, person);
              }}
              onClick={(event) => {
                const rect = event.currentTarget.getBoundingClientRect();
                store.openProfile({ steamId64: person.id, name, avatar: person.avatar ?? null }, { x: rect.left, y: rect.top, w: rect.width, h: rect.height });
              }}
              onKeyDown={(event) => {
                if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
                event.preventDefault();
                event.currentTarget.click();
              }}
            >
              <span className="voice-avatar">
                <Avatar name={name} seed={person.id} src={look.avatar} size={26} рамка={look.frame} />
              </span>
              {talking ? <span className="sr-only">Говорит</span> : null}
              <span className="voice-member-name">
                <span className="voice-member-label" {...nameStyleAttributes(look.nameStyle)}>
                  {name}
                </span>
                <BadgeRow keys={look.badges} size={14} />
                {look.tag ? <ServerTagMark tag={look.tag} /> : null}
                <SoundBubbleMark userId={person.id} />
              </span>
              {person.id === ownerId || admins.has(person.id) ? <Crown size={12} weight="fill" className="voice-crown" aria-label={person.id === ownerId ? 'Владелец' : 'Админ'} /> : null}
              {person.sharing ? (
                <button
                  type="button"
                  className="live-pill"
                  data-tip={own ? 'Ведёт эфир' : 'Смотреть эфир'}
                  onClick={(event) => {
                    event.stopPropagation();
                    onWatch(person);
                  }}
                >
                  В ЭФИРЕ
                </button>
              ) : null}
              {person.cam ? <VideoCamera size={14} aria-label="Включена камера" /> : null}
              {sound ? (
                <span className="voice-sound" aria-label={sound.text} data-tip={sound.text}>
                  {sound.icon}
                  {sound.mod ? <small>мод.</small> : null}
                </span>
              ) : null}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
