// One running game in a profile: where it runs, its art, its name and how long it has been played,
// with the way to the game activity settings and, for store games, to the store page.
import { DotsThree } from '@phosphor-icons/react';
import { GamePicture } from '../../../kit/GamePicture';
import { PlayTimer } from '../../../kit/PlayTimer';
import { rectOf } from '../../../kit/placement';
import { openExternal } from '../../../services/desktop/desktopActions';
import { isLocalGameId } from '../../../shared/games';
import { ContextMenu, useMenuOpener, type MenuItem } from '../../menus';
import { storePage } from '../card/activityModel';
import './nowPlaying.css';

export interface NowPlayingGame {
  appId: string;
  name: string;
  icon?: string;
  since?: number;
}

interface Props {
  game: NowPlayingGame;
  вид: 'полный' | 'сжатый';
  кНастройке?: () => void;
}

export function NowPlayingCard({ game, вид, кНастройке }: Props) {
  const menu = useMenuOpener<MenuItem[]>();
  const local = isLocalGameId(game.appId);
  const page = local ? null : storePage(game.appId);
  const compact = вид === 'сжатый';
  const items: MenuItem[] = [
    ...(кНастройке ? [{ label: 'Игровая активность', onClick: кНастройке }] : []),
    ...(compact && page ? [{ label: 'Открыть в магазине Steam', onClick: () => openExternal(page) }] : []),
  ];
  return (
    <section className="now-playing" data-form={compact ? 'compact' : 'full'} aria-label={`${local ? 'Запущено на компьютере' : 'Играет в'} ${game.name}`}>
      <h4 className="now-playing-head">{local ? 'Запущено на компьютере' : 'Играет в'}</h4>
      <div className="now-playing-body">
        <GamePicture game={game} />
        <div className="now-playing-text">
          <strong className="now-playing-name">{game.name}</strong>
          {game.since !== undefined ? <PlayTimer since={game.since} /> : null}
        </div>
        {items.length > 0 ? (
          <button
            type="button"
            className="icon-button now-playing-more"
            aria-label="Ещё"
            data-tip="Ещё"
            aria-haspopup="menu"
            onMouseDown={menu.trigger.onMouseDown}
            onClick={(event) => {
              const anchor = rectOf(event.currentTarget);
              menu.toggleAt(anchor.left, anchor.top + anchor.height, items, anchor);
            }}
          >
            <DotsThree size={18} weight="bold" aria-hidden="true" />
          </button>
        ) : null}
      </div>
      {!compact && page ? (
        <button type="button" className="button now-playing-store" onClick={() => openExternal(page)}>
          Открыть в Steam
        </button>
      ) : null}
      {menu.state ? <ContextMenu x={menu.state.x} y={menu.state.y} якорь={menu.state.якорь} items={menu.state.data} ariaLabel="Ещё" onClose={menu.close} /> : null}
    </section>
  );
}
