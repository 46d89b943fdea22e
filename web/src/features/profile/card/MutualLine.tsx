// The popover's and panel's line of what the viewer shares with the person: up to three faces of
// mutual friends and of mutual servers with the rest counted; each part opens the full card on its tab.
import { Avatar } from '../../../kit/Avatar';
import * as store from '../../../store';
import type { Profile } from './profileAnswer';
import { mutualGuilds, profileTabs } from './profileFacts';

const FACES = 3;

function Part({ faces, label, onOpen }: { faces: { id: string; name: string; avatar: string | null }[]; label: string; onOpen: () => void }) {
  return (
    <button type="button" className="pc-mutual-part" onClick={onOpen}>
      <span className="pc-room-faces" aria-hidden="true">
        {faces.slice(0, FACES).map((face) => (
          <Avatar key={face.id} name={face.name} seed={face.id} src={face.avatar} size={20} />
        ))}
        {faces.length > FACES ? <span className="pc-room-more">+{faces.length - FACES}</span> : null}
      </span>
      {label}
    </button>
  );
}

export function MutualLine({ person, profile }: { person: Parameters<typeof store.openProfile>[0]; profile: Profile }) {
  const guilds = store.useApp((state) => state.guilds);
  const tabs = profileTabs(
    profile,
    guilds.map((guild) => guild.id),
  );
  const label = (id: string) => tabs.find((tab) => tab.id === id)?.label ?? null;
  const friends = (profile.mutualFriends ?? []).map((friend) => ({ id: friend.steamId64, name: friend.name, avatar: friend.avatar ?? null }));
  const shared = mutualGuilds(
    profile,
    guilds.map((guild) => guild.id),
  ).map((id) => ({ id, name: guilds.find((guild) => guild.id === id)?.name ?? '', avatar: guilds.find((guild) => guild.id === id)?.icon ?? null }));
  const open = (tab: string) => () => store.openProfile(person, undefined, tab);
  const friendsLabel = label('friends');
  const serversLabel = label('servers');
  if (!friendsLabel && !serversLabel) return null;
  return (
    <div className="pc-mutual">
      {friendsLabel ? <Part faces={friends} label={friendsLabel} onOpen={open('friends')} /> : null}
      {serversLabel ? <Part faces={shared} label={serversLabel} onOpen={open('servers')} /> : null}
    </div>
  );
}
