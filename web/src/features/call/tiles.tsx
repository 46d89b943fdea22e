// The call tiles shared by the call views: the mute mark, the display name and one person's tile.
import { MicrophoneSlash, SpeakerSimpleSlash } from '@phosphor-icons/react';
import { memo, type CSSProperties } from 'react';
import { Avatar } from '../../kit/Avatar';
import { useSpeaking } from './participants';

export function MuteMark({ muted, deafened, вид }: { muted: boolean; deafened: boolean; вид: 'плашка' | 'угол' }) {
  if (!muted && !deafened) return null;
  const label = deafened ? 'Звук выключен' : 'Микрофон выключен';
  return (
    <span className="call-mute" data-вид={вид} role="img" aria-label={label} data-tip={label}>
      {deafened ? <SpeakerSimpleSlash size={14} weight="bold" /> : <MicrophoneSlash size={14} weight="bold" />}
    </span>
  );
}

// Control, format and separator characters, and the fillers that look like nothing.
const BLANK = /^[\p{Cc}\p{Cf}\p{Z}]$/u;
const FILLERS = new Set([0x115f, 0x1160, 0x3164, 0xffa0, 0x2800, 0x17b4, 0x17b5]);
const visible = (text: string | null | undefined): text is string => !!text && [...text].some((char) => !BLANK.test(char) && !FILLERS.has(char.codePointAt(0)!));

/** The first of the names that shows anything, else "Без имени". */
export function displayName(...names: (string | null | undefined)[]): string {
  return names.find(visible) ?? 'Без имени';
}

export interface TileData {
  id: string;
  name: string;
  avatar: string | null;
  own: boolean;
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
}

interface TileProps {
  tile: TileData;
  me: string | null;
  expanded: boolean;
  avatarSize: number;
  style?: CSSProperties;
}

/** What a tile shows apart from its speaking mark, kept while only the mark changes. */
const TileBody = memo(function TileBody({ tile, expanded, avatarSize }: Omit<TileProps, 'me' | 'style'>) {
  const name = tile.own ? `${tile.name} (вы)` : tile.name;
  return (
    <>
      <span className="call-tile-tone" aria-hidden="true" />
      <span className="call-tile-face">
        <Avatar name={tile.name} seed={tile.id} src={tile.avatar} size={avatarSize} />
      </span>
      <span className="call-tile-name">
        {expanded ? <MuteMark muted={tile.muted} deafened={tile.deafened} вид="плашка" /> : null}
        <span className="call-tile-label">{name}</span>
      </span>
      {tile.sharing ? <span className="call-tile-mark">Показывает экран</span> : null}
      {expanded ? null : <MuteMark muted={tile.muted} deafened={tile.deafened} вид="угол" />}
    </>
  );
});

/** A person's tile; speech re-renders only its own mark. */
export const PersonTile = memo(function PersonTile({ tile, me, expanded, avatarSize, style }: TileProps) {
  const speaking = useSpeaking(tile.id, me);
  return (
    <div className="call-tile" role="listitem" data-identity={tile.id} data-speaking={speaking ? '' : undefined} data-muted={tile.muted || tile.deafened ? '' : undefined} style={style} aria-label={tile.own ? `${tile.name} (вы)` : tile.name}>
      <TileBody tile={tile} expanded={expanded} avatarSize={avatarSize} />
    </div>
  );
});

export function SpeakerTile({ tile, onMenu }: { tile: TileData; onMenu?: () => void }) {
  return (
    <button type="button" className="call-speaker speaking" data-identity={tile.id} onClick={onMenu} onContextMenu={onMenu}>
      <span className="call-tile-tone" aria-hidden="true" />
      <Avatar name={tile.name} seed={tile.id} src={tile.avatar} size={120} />
      <span className="call-speaker-foot">
        <MuteMark muted={tile.muted} deafened={tile.deafened} вид="плашка" />
        <span className="sr-only">В центре: </span>
        <span className="call-tile-label">{tile.own ? `${tile.name} (вы)` : tile.name}</span>
      </span>
      {tile.sharing ? <span className="call-tile-mark">Показывает экран</span> : null}
    </button>
  );
}
