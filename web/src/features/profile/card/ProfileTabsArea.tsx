// The full card's tabs: activity, the game board, mutual friends and mutual servers.
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { parseProfileWidgets } from '../../../shared/profileWidgets';
import * as store from '../../../store';
import { ProfileActivity } from './ProfileActivity';
import type { Profile } from './profileAnswer';
import { mutualGuilds, profileTabs, type ProfileTab } from './profileFacts';

const WIDGET_TITLES: Record<string, string> = { favorite: 'Любимая игра', favorites: 'Любимые игры', playing: 'Сейчас играет', wishlist: 'Хочет поиграть' };

export function ProfileTabsArea({ personId, profile, own, offline, tab: asked, onMessage }: { personId: string; profile: Profile; own: boolean; offline: boolean; tab: string | null; onMessage?: () => void }) {
  const myGuilds = store.useApp((state) => state.guilds);
  const tabs = profileTabs(
    profile,
    myGuilds.map((guild) => guild.id),
  );
  const [chosen, setChosen] = useState<ProfileTab | null>(null);
  const tab = tabs.find((entry) => entry.id === (chosen ?? asked))?.id ?? 'activity';
  return (
    <section className="pc-tabs-area">
      <div className="pc-tabs" role="tablist" aria-label="Разделы профиля">
        {tabs.map((entry) => (
          <button key={entry.id} type="button" role="tab" aria-selected={entry.id === tab} className="pc-tab" onClick={() => setChosen(entry.id)}>
            {entry.label}
          </button>
        ))}
      </div>
      <div className="pc-tab-body" role="tabpanel">
        {tab === 'activity' ? <ProfileActivity personId={personId} profile={profile} own={own} offline={offline} mini={false} onMessage={onMessage} /> : null}
        {tab === 'board'
          ? (parseProfileWidgets(profile.profileWidgets) ?? []).map((widget, index) => (
              <div key={index} className="pc-widget">
                <h4 className="pc-label">{WIDGET_TITLES[widget.type]}</h4>
                <ul className="pc-list">
                  {widget.games.map((game) => (
                    <li key={game.appId}>{game.name}</li>
                  ))}
                </ul>
              </div>
            ))
          : null}
        {tab === 'friends' ? (
          <ul className="pc-list">
            {(profile.mutualFriends ?? []).map((friend) => (
              <li key={friend.steamId64}>
                <button type="button" className="pc-person" onClick={() => store.openProfile({ steamId64: friend.steamId64, name: friend.name, avatar: friend.avatar ?? null })}>
                  <Avatar name={friend.name} seed={friend.steamId64} src={friend.avatar ?? null} size={32} />
                  {friend.name}
                </button>
              </li>
            ))}
          </ul>
        ) : null}
        {tab === 'servers' ? (
          <ul className="pc-list">
            {mutualGuilds(
              profile,
              myGuilds.map((guild) => guild.id),
            ).map((id) => (
              <li key={id} className="pc-person">
                <Avatar name={myGuilds.find((guild) => guild.id === id)?.name ?? ''} seed={id} size={32} />
                <span>
                  {myGuilds.find((guild) => guild.id === id)?.name}
                  {profile.guildNicks?.[id] ? <small className="pc-muted"> · {profile.guildNicks[id]}</small> : null}
                </span>
              </li>
            ))}
          </ul>
        ) : null}
      </div>
    </section>
  );
}
