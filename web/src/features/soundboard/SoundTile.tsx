// One sound's tile in the panel and in the entrance picker: its emoji, name and lock, and arrow
// keys that move the focus to the neighbouring tile.
import { SpeakerHigh, Star } from '@phosphor-icons/react';
import type { KeyboardEvent, ReactNode } from 'react';
import type { Tile } from './panelSections';
import { nextTile } from './tileNavigation';

/** Moves the focus from the tile the key was pressed on to the one the key points at; true when it moved. */
export function moveFocusBetweenTiles(event: KeyboardEvent<HTMLButtonElement>, container: HTMLElement | null): boolean {
  const tiles = [...(container?.querySelectorAll<HTMLButtonElement>('.sb-tile') ?? [])];
  const from = tiles.indexOf(event.currentTarget);
  const target = nextTile(tiles.map((element) => ({ x: element.offsetLeft, y: element.offsetTop })), from, event.key);
  if (target === from || target < 0) return false;
  event.preventDefault();
  tiles[target]?.focus();
  return true;
}

interface SoundTileProps {
  tile: Tile;
  onPress: (tile: Tile) => void;
  onKey: (event: KeyboardEvent<HTMLButtonElement>, tile: Tile) => void;
  /** In a choice of one: whether this tile is the chosen one. */
  checked?: boolean;
  favourite?: boolean;
}

export function SoundTile({ tile, onPress, onKey, checked, favourite = false }: SoundTileProps): ReactNode {
  return (
    <button
      type="button"
      role={checked === undefined ? undefined : 'radio'}
      aria-checked={checked}
      className="sb-tile"
      data-sound-key={tile.key}
      data-locked={tile.lockReason ? '' : undefined}
      aria-disabled={tile.lockReason ? true : undefined}
      title={tile.lockReason ?? tile.name}
      onClick={() => onPress(tile)}
      onKeyDown={(event) => onKey(event, tile)}
    >
      <span className="sb-tile-emoji" aria-hidden>
        {tile.emoji || <SpeakerHigh size={18} />}
      </span>
      <span className="sb-tile-name">{tile.name}</span>
      {favourite ? <Star className="sb-tile-star" size={12} weight="fill" aria-label="В избранном" /> : null}
    </button>
  );
}
