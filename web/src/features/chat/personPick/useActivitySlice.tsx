// What a picker row says a person is doing: the voice room they sit in, else their game, else, for
// someone who is not a friend, the servers the user shares with them.
import { useMemo, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { ActivityLine } from '../../../kit/ActivityLine';
import { Avatar } from '../../../kit/Avatar';
import { склонение } from '../../../shared/text';
import { friendActivity } from '../../home';
import { useApp } from '../../../store';

export interface SharedGuild {
  id: string;
  name: string;
  icon: string | null;
}

const ICONS = 2;

export function sharedGuildsText(guilds: readonly SharedGuild[]): string {
  if (guilds.length === 1) return guilds[0].name;
  const rest = guilds.length - ICONS;
  return `${guilds.length} общих ${склонение(guilds.length, ['сервер', 'сервера', 'серверов'])}${rest > 0 ? ` +${rest}` : ''}`;
}

function SharedGuilds({ guilds }: { guilds: readonly SharedGuild[] }) {
  return (
    <span className="person-shared-guilds" title={guilds.map((guild) => guild.name).join(', ')}>
      {guilds.slice(0, ICONS).map((guild) => (
        <Avatar key={guild.id} name={guild.name} seed={guild.id} src={guild.icon} size={14} />
      ))}
      <span>{sharedGuildsText(guilds)}</span>
    </span>
  );
}

/** The slice of the store a picker reads, and the activity line it draws from it. */
export function useActivitySlice(): (person: { steamId64: string; друг?: boolean; общие?: readonly SharedGuild[] }) => ReactNode {
  const slice = useApp(useShallow((state) => ({ voiceStates: state.voiceStates, voiceNames: state.voiceNames, dms: state.dms, activity: state.activity })));
  return useMemo(
    () => (person) => {
      const { activities, custom } = friendActivity(person.steamId64, { ...slice, activity: slice.activity[person.steamId64] });
      if (activities.length > 0) return <ActivityLine activities={activities} custom={custom} />;
      if (!person.друг && person.общие && person.общие.length > 0) return <SharedGuilds guilds={person.общие} />;
      return null;
    },
    [slice],
  );
}
