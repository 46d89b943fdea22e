// The strip of the call's people under a share in full screen: who speaks, who is muted, who
// shows a screen. Its height is published to the page as --ss-viewers-h.
import { MonitorArrowUp } from '@phosphor-icons/react';
import { useLayoutEffect, useRef } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { BadgeRow } from '../../../kit/Badges';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import { SoundBubbleMark } from '../../../kit/SoundBubbleMark';
import { useMeasuredHeight } from '../../../kit/useMeasuredHeight';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { useSpeaking } from '../participants';
import { useTileLooks, type TileLook } from '../tileLook';
import { displayName, MuteMark } from '../tiles';

const AVATAR_PX = 34;
const NO_PEOPLE: readonly store.VoiceUser[] = [];
const HEIGHT_VARIABLE = '--ss-viewers-h';

export function FullScreenPeople({ channelId }: { channelId: string }) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const people = store.useApp((state) => state.voiceStates[channelId] ?? NO_PEOPLE);
  const guildMembers = store.useApp((state) => (state.guild?.channels.some((channel) => channel.id === channelId) ? state.guild.members : undefined));
  const dmMembers = store.useApp((state) => state.dms.find((item) => item.id === channelId)?.members);
  const looks = useTileLooks(dmMembers ?? guildMembers);
  const strip = useRef<HTMLUListElement>(null);

  const height = useMeasuredHeight(strip);
  useLayoutEffect(() => {
    document.documentElement.style.setProperty(HEIGHT_VARIABLE, `${height}px`);
  }, [height]);
  useLayoutEffect(
    () => () => {
      document.documentElement.style.removeProperty(HEIGHT_VARIABLE);
    },
    [],
  );

  return (
    <ul ref={strip} className="ss-people" aria-label="Участники звонка">
      {people.map((person) => (
        <Person key={person.id} person={person} look={looks(person)} me={me} />
      ))}
    </ul>
  );
}

function Person({ person, look, me }: { person: store.VoiceUser; look: TileLook; me: string | null }) {
  const speaking = useSpeaking(person.id, me);
  const name = displayName(person.name);
  return (
    <li className="ss-person" data-speaking={speaking ? '' : undefined}>
      <span className="ss-person-face">
        <Avatar name={name} seed={person.id} src={person.avatar ?? null} size={AVATAR_PX} рамка={look.frame} />
        <SoundBubbleMark userId={person.id} />
      </span>
      <span className="ss-person-name">
        <span className="ss-person-label">{person.id === me ? `${name} (вы)` : name}</span>
        <BadgeRow keys={look.badges} size={12} />
        {look.tag ? <ServerTagMark tag={look.tag} /> : null}
      </span>
      {person.sharing ? (
        <span className="ss-person-mark" role="img" aria-label="Показывает экран" data-tip="Показывает экран">
          <MonitorArrowUp size={14} weight="bold" />
        </span>
      ) : null}
      <MuteMark muted={person.muted || person.srvMuted} deafened={person.deafened || person.srvDeafened} вид="угол" />
      {speaking ? <span className="sr-only">Говорит</span> : null}
    </li>
  );
}
