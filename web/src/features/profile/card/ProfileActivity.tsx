// The activity tab (and the popover's short form of it): games running now, the voice room card with
// its way in, and the games played lately with a store item for store games.
import { DotsThree } from '@phosphor-icons/react';
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { rectOf } from '../../../kit/placement';
import { joinVoice } from '../../channels';
import { ContextMenu, useMenuOpener, type MenuItem } from '../../menus';
import * as store from '../../../store';
import { useVoice } from '../../../store/voice';
import { currentGames, moreActivities, recentLine, recentNotRunning, roomOf, storePage, type RoomCard } from './activityModel';
import type { Profile } from './profileAnswer';

function enterRoom(room: RoomCard): void {
  if (!room.guildId) return store.selectDm(room.channelId);
  const guildId = room.guildId;
  void store.selectGuild(guildId).then(() => {
    if (store.useApp.getState().currentGuildId !== guildId) return;
    if (room.viewerHere) return store.openCallOverlay();
    joinVoice({ id: room.channelId, name: room.name ?? '' });
  });
}

function Room({ room }: { room: RoomCard }) {
  return (
    <section className="pc-section">
      <h4 className="pc-label">Сейчас в голосовом</h4>
      <div className="pc-room">
        <div className="pc-room-faces">
          {room.faces.map((seat) => (
            <Avatar key={seat.id} name={seat.name} seed={seat.id} src={seat.avatar ?? null} size={24} />
          ))}
          {room.more > 0 ? <span className="pc-room-more">+{room.more}</span> : null}
        </div>
        <div className="pc-room-text">
          <strong>{room.name ?? 'Голосовой канал'}</strong>
          {room.viewerHere ? <small> · вы здесь</small> : null}
          {room.guildName ? <p className="pc-muted">на сервере «{room.guildName}»</p> : null}
        </div>
        <button type="button" className="button" onClick={() => enterRoom(room)}>
          {room.viewerHere ? 'Открыть' : 'Вступить'}
        </button>
      </div>
    </section>
  );
}

export function ProfileActivity({ personId, profile, own, offline, mini, onMessage }: { personId: string; profile: Profile; own: boolean; offline: boolean; mini: boolean; onMessage?: () => void }) {
  const activity = store.useApp((state) => state.activity[personId]) as Record<string, unknown> | undefined;
  const viewerRoom = useVoice((state) => state.channelId);
  const voiceStates = store.useApp((state) => state.voiceStates);
  const voiceNames = store.useApp((state) => state.voiceNames);
  const channelGuild = store.useApp((state) => state.channelGuild);
  const guilds = store.useApp((state) => state.guilds);
  const room = roomOf(personId, viewerRoom, voiceStates, voiceNames, channelGuild, guilds);
  const menu = useMenuOpener<MenuItem[]>();
  // "3 часа назад" is read as the card opens; a card is not kept open for hours.
  const [now] = useState(() => Date.now());
  const running = currentGames(activity, offline);
  const recent = mini ? [] : recentNotRunning(profile.recentGames ?? [], running);
  const shownGames = mini ? running.slice(0, 1) : running;
  if (running.length === 0 && !room && recent.length === 0) {
    if (mini) return null;
    if (own) return <p className="pc-muted">Ничего не запущено. Здесь будут игра, комната и то, во что вы играли недавно.</p>;
    if (profile.limited) return <p className="pc-muted">Во что играет — видно не всем.</p>;
    return (
      <div className="pc-empty">
        <p className="pc-muted">Сейчас ничего не запущено.</p>
        {onMessage ? (
          <button type="button" className="button" onClick={onMessage}>
            Сообщение
          </button>
        ) : null}
      </div>
    );
  }
  return (
    <div className="pc-activity">
      {shownGames.length > 0 ? (
        <section className="pc-section">
          <h4 className="pc-label">Текущая активность</h4>
          <ul className="pc-list">
            {shownGames.map((game) => (
              <li key={game.appId} className="pc-game">
                {game.name}
              </li>
            ))}
          </ul>
          {mini && running.length > 1 ? (
            <button type="button" className="pc-link" onClick={() => store.openProfile({ steamId64: personId, name: profile.name ?? '', avatar: profile.avatar ?? null }, undefined, 'activity')}>
              {moreActivities(running.length - 1)}
            </button>
          ) : null}
        </section>
      ) : null}
      {room ? <Room room={room} /> : null}
      {recent.length > 0 ? (
        <section className="pc-section">
          <h4 className="pc-label">Недавняя активность</h4>
          <ul className="pc-list">
            {recent.map((game) => {
              const page = storePage(game.appId);
              const line = recentLine(game, now);
              return (
                <li key={game.appId} className="pc-game">
                  <span>
                    {game.name}
                    {line ? <small className="pc-muted"> · {line}</small> : null}
                  </span>
                  {page ? (
                    <button
                      type="button"
                      className="icon-button"
                      aria-label={`Ещё: ${game.name}`}
                      onMouseDown={menu.trigger.onMouseDown}
                      onClick={(event) => {
                        const anchor = rectOf(event.currentTarget);
                        menu.toggleAt(anchor.left, anchor.top + anchor.height, [{ label: 'Открыть в магазине Steam', onClick: () => void window.open(page, '_blank', 'noopener,noreferrer') }], anchor);
                      }}
                    >
                      <DotsThree size={18} aria-hidden="true" />
                    </button>
                  ) : null}
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      {menu.state ? <ContextMenu x={menu.state.x} y={menu.state.y} якорь={menu.state.якорь} items={menu.state.data} ariaLabel="Игра" onClose={menu.close} /> : null}
    </div>
  );
}
