// A game's picture, trying its sources in turn and skipping the ones that failed lately.
import { GameController } from '@phosphor-icons/react';
import { useState } from 'react';
import type { GameInfo } from '../shared/games';
import './activity.css';
import { gameArtSources, liveSources, markDead, type GameArtSize } from './gameArt';
import { resolveApiUrlMaybe } from '../services/api/serviceOrigins';

export function GamePicture({ game, size = 'small' }: { game: GameInfo; size?: GameArtSize }) {
  const [, setFailures] = useState(0);
  const [loaded, setLoaded] = useState<string | null>(null);
  const source = liveSources(gameArtSources(game, size))[0] ?? null;
  if (!source) {
    return (
      <span className={`game-picture game-${size}`} aria-hidden="true">
        <GameController size={20} />
      </span>
    );
  }
  return (
    <img
      key={source}
      className={`game-picture game-${size}${loaded === source ? '' : ' is-loading'}`}
      src={resolveApiUrlMaybe(source)}
      alt=""
      loading="lazy"
      decoding="async"
      draggable={false}
      onLoad={() => setLoaded(source)}
      onError={() => {
        markDead(source);
        setFailures((count) => count + 1);
      }}
    />
  );
}
