// The card beside a rail entry under the pointer or focus: who in a server's voice rooms shares a
// screen, has the camera on or only talks, or a conversation's name, presence, call and new messages.
import { useEffect, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { Avatar } from '../../../kit/Avatar';
import { useSession } from '../../../services/session/useSession';
import { countWithWord } from '../../../shared/text';
import * as store from '../../../store';
import { callPlaceText } from '../../../store/calls';
import { selectMyVoiceRoom, useVoice } from '../../../store/voice';

const CARD_GAP_PX = 12;
const CALL_FACES = 5;
const GUILD_FACE_PX = 28;
const CARD_FACE_PX = 20;
const NEW_WORDS = ['новое сообщение', 'новых сообщения', 'новых сообщений'] as const;
const MEMBER_WORDS = ['участник', 'участника', 'участников'] as const;

interface Shown {
  target: string;
  rect: DOMRect;
}

/** Follows the rail's entries marked `data-rail-card` under the pointer or holding focus. */
export function useRailCard(root: RefObject<HTMLElement | null>): Shown | null {
  const [shown, setShown] = useState<Shown | null>(null);
  useEffect(() => {
    const element = root.current;
    if (!element) return;
    const entryOf = (target: EventTarget | null) => (target instanceof Element ? target.closest<HTMLElement>('[data-rail-card]') : null);
    const show = (event: Event) => {
      const entry = entryOf(event.target);
      if (!entry || element.hasAttribute('data-rail-drag')) return setShown(null);
      setShown({ target: entry.dataset.railCard as string, rect: entry.getBoundingClientRect() });
    };
    const hide = (event: Event) => {
      const next = entryOf((event as MouseEvent | FocusEvent).relatedTarget);
      if (!next) setShown(null);
    };
    element.addEventListener('pointerover', show);
    element.addEventListener('focusin', show);
    element.addEventListener('pointerout', hide);
    element.addEventListener('focusout', hide);
    const press = () => setShown(null);
    element.addEventListener('pointerdown', press);
    // A resized window moves the entries from under the card; a touch screen resizes itself as the
    // on-screen keyboard comes and goes, so there only a change of width counts.
    let width = window.innerWidth;
    const resize = () => {
      const coarse = window.matchMedia?.('(pointer: coarse)').matches ?? false;
      if (!coarse || window.innerWidth !== width) setShown(null);
      width = window.innerWidth;
    };
    window.addEventListener('resize', resize);
    return () => {
      window.removeEventListener('resize', resize);
      element.removeEventListener('pointerdown', press);
      element.removeEventListener('pointerover', show);
      element.removeEventListener('focusin', show);
      element.removeEventListener('pointerout', hide);
      element.removeEventListener('focusout', hide);
    };
  }, [root]);
  return shown;
}

function Faces({ people, size }: { people: readonly store.VoiceUser[]; size: number }) {
  return (
    <span className="rail-card-faces" data-size={size}>
      {people.slice(0, CALL_FACES).map((person) => (
        <Avatar key={person.id} name={person.name} seed={person.id} src={person.avatar ?? null} size={size} />
      ))}
      {people.length > CALL_FACES ? <span className="rail-card-more">+{people.length - CALL_FACES}</span> : null}
    </span>
  );
}

function FaceRow({ title, people }: { title: string; people: readonly store.VoiceUser[] }) {
  if (people.length === 0) return null;
  return (
    <div className="rail-card-row" aria-label={`${title}: ${people.map((person) => person.name).join(', ')}`}>
      <span className="rail-card-line">{title}</span>
      <Faces people={people} size={GUILD_FACE_PX} />
    </div>
  );
}

function GuildCard({ guildId }: { guildId: string }) {
  const guild = store.useApp((state) => state.guilds.find((item) => item.id === guildId));
  const voiceStates = store.useApp((state) => state.voiceStates);
  const channelGuild = store.useApp((state) => state.channelGuild);
  const myRoom = useVoice(selectMyVoiceRoom);
  const people = Object.entries(voiceStates).flatMap(([channelId, list]) => (channelGuild[channelId] === guildId ? list : []));
  if (!guild || people.length === 0) return null;
  const here = myRoom !== null && channelGuild[myRoom] === guildId;
  return (
    <>
      <strong className="rail-card-title">{guild.name}</strong>
      <span className="rail-card-line">{callPlaceText('guild', here ? 'here' : 'there', 0)}</span>
      <FaceRow title="Показывают экран" people={people.filter((person) => person.sharing)} />
      <FaceRow title="С камерой" people={people.filter((person) => person.cam && !person.sharing)} />
      <FaceRow title="В голосе" people={people.filter((person) => !person.cam && !person.sharing)} />
    </>
  );
}

function DmCard({ dmId }: { dmId: string }) {
  const me = useSession((state) => state.user?.steamId64);
  const dm = store.useApp((state) => state.dms.find((item) => item.id === dmId));
  const unread = store.useApp((state) => state.unread[dmId] ?? 0);
  const people = store.useApp((state) => state.voiceStates[dmId]);
  const presence = store.useApp((state) => state.presence);
  if (!dm) return null;
  const others = dm.members.filter((member) => member.steamId64 !== me);
  const name = dm.name ?? others.map((member) => member.nickname ?? member.name).join(', ');
  const group = dm.type === 'group';
  const partner = others[0];
  const line = group ? countWithWord(dm.members.length, MEMBER_WORDS) : partner && presence[partner.steamId64] ? 'В сети' : 'Не в сети';
  const inCall = (people ?? []).some((person) => person.id === me);
  const company = (people ?? []).filter((person) => person.id !== me);
  const call = !inCall ? null : !group ? 'Вы в звонке' : company.length === 0 ? 'Вы одни в звонке' : `Вы в разговоре, с вами ещё ${company.length}`;
  return (
    <>
      <strong className="rail-card-title">{name}</strong>
      <span className="rail-card-line">{line}</span>
      {call ? (
        <span className="rail-card-call">
          <span>{call}</span>
          {company.length > 0 ? <Faces people={company} size={CARD_FACE_PX} /> : null}
        </span>
      ) : null}
      {unread > 0 ? <span className="rail-card-new">{countWithWord(unread, NEW_WORDS)}</span> : null}
    </>
  );
}

export function RailCard({ shown }: { shown: Shown | null }) {
  if (!shown) return null;
  const [kind, id] = [shown.target.slice(0, shown.target.indexOf(':')), shown.target.slice(shown.target.indexOf(':') + 1)];
  return createPortal(
    <div className="rail-card" role="tooltip" style={{ left: shown.rect.right + CARD_GAP_PX, top: shown.rect.top + shown.rect.height / 2 }}>
      {kind === 'guild' ? <GuildCard guildId={id} /> : <DmCard dmId={id} />}
    </div>,
    document.body,
  );
}
