// A game's icon on this computer: the uploaded one, else the watcher's picture, else a placeholder.
import { GameController } from '@phosphor-icons/react';
import { isAcceptedIcon, useGameIcons } from '../../../../services/desktop/gameIcons';
import { resolveApiUrlMaybe } from '../../../../services/api/serviceOrigins';

export function GameIcon({ exe }: { exe: string }) {
  const src = useGameIcons((state) => state.urls[exe] ?? (isAcceptedIcon(state.images[exe]) ? state.images[exe] : null));
  if (!src) {
    return (
      <span className="games-icon" aria-hidden="true">
        <GameController size={18} />
      </span>
    );
  }
  return <img className="games-icon" src={resolveApiUrlMaybe(src)} alt="" draggable={false} />;
}
