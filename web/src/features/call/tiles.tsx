// The call tiles shared by the call views: the mute mark, the display name, one person's tile, a
// rung member's tile and the active speaker's big tile.
import { MicrophoneSlash, SpeakerSimpleSlash } from '@phosphor-icons/react';
import { memo, useEffect, useRef, type CSSProperties, type MouseEvent } from 'react';
import { Avatar } from '../../kit/Avatar';
import { BadgeRow } from '../../kit/Badges';
import { ServerTagMark } from '../../kit/ServerTagMark';
import { SoundBubbleMark } from '../../kit/SoundBubbleMark';
import { useSpeaking } from './participants';
import type { TileLook } from './tileLook';
import { CameraStalledChip, TileVideo, TileZoomButton } from './tileParts';

export function MuteMark({ muted, deafened, вид }: { muted: boolean; deafened: boolean; вид: 'плашка' | 'угол' }) {
  if (!muted && !deafened) return null;
  const label = deafened ? 'Звук выключен' : 'Микрофон выключен';
  return (
    <span className="call-mute" data-look={вид} role="img" aria-label={label} data-tip={label}>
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

export interface TileData extends TileLook {
  id: string;
  name: string;
  avatar: string | null;
  own: boolean;
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
  камераЕсть: boolean;
  спрятан: boolean;
  кадр: MediaStream | null;
  поднимается: boolean;
}

export interface MenuPoint {
  x: number;
  y: number;
}

/** A tile's press: opens the participant menu at the point; on a camera the menu waits for a possible double click. */
export interface TileHandlers {
  onMenu(tile: TileData, at: MenuPoint): void;
  onFocusCamera(id: string): void;
}

const CAMERA_MENU_DELAY_MS = 230;
const ownName = (tile: TileData) => (tile.own ? `${tile.name} (вы)` : tile.name);

/** The badges and worn server tag after a tile's name; the tile itself is the control. */
function NameMarks({ tile }: { tile: TileData }) {
  return (
    <>
      <BadgeRow keys={tile.badges} size={14} />
      {tile.tag ? <ServerTagMark tag={tile.tag} inControl /> : null}
    </>
  );
}

interface TileProps {
  tile: TileData;
  me: string | null;
  expanded: boolean;
  /** The avatar tone shows behind the avatar (expanded, mobile, or a compact stage with video). */
  tone: boolean;
  avatarSize: number;
  focused: boolean;
  menuOpen: boolean;
  handlers: TileHandlers;
  style?: CSSProperties;
  /** A tap opens the menu at once, without waiting for a double tap on a camera. */
  immediate?: boolean;
}

/** What a tile shows apart from its speaking mark, kept while only the mark changes. */
const TileBody = memo(function TileBody({ tile, expanded, tone, avatarSize, focused, handlers }: Omit<TileProps, 'me' | 'style' | 'menuOpen' | 'immediate'>) {
  const name = ownName(tile);
  return (
    <>
      {tile.кадр ? (
        <TileVideo stream={tile.кадр} mirror={tile.own} fit="cover" label={name} />
      ) : (
        <>
          {tone ? <span className="call-tile-tone" aria-hidden="true" /> : null}
          <span className="call-tile-face">
            <Avatar name={tile.name} seed={tile.id} src={tile.avatar} size={avatarSize} рамка={tile.frame} />
          </span>
        </>
      )}
      {tile.камераЕсть && !tile.спрятан ? <TileZoomButton развёрнут={focused} onНажать={() => handlers.onFocusCamera(tile.id)} /> : null}
      {tile.камераЕсть && !tile.own ? <CameraStalledChip identity={tile.id} подпись={tile.name} /> : null}
      <span className="call-tile-name">
        {expanded ? <MuteMark muted={tile.muted} deafened={tile.deafened} вид="плашка" /> : null}
        <span className="call-tile-label">{name}</span>
        <NameMarks tile={tile} />
      </span>
      <SoundBubbleMark userId={tile.id} />
      {tile.спрятан ? <span className="call-tile-mark" data-mark="hidden">Видео скрыто вами</span> : null}
      {tile.sharing ? <span className="call-tile-mark">Показывает экран</span> : null}
      {expanded ? null : <MuteMark muted={tile.muted} deafened={tile.deafened} вид="угол" />}
    </>
  );
});

/** A person's tile; speech re-renders only its own mark. */
export const PersonTile = memo(function PersonTile({ tile, me, expanded, tone, avatarSize, focused, menuOpen, handlers, style, immediate = false }: TileProps) {
  const speaking = useSpeaking(tile.id, me);
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancel = () => {
    if (pending.current !== null) clearTimeout(pending.current);
    pending.current = null;
  };
  useEffect(() => cancel, []);
  const onClick = (event: MouseEvent<HTMLButtonElement>) => {
    cancel();
    const box = event.currentTarget.getBoundingClientRect();
    // A keyboard press has no pointer: the menu opens at the tile.
    const at = event.detail === 0 ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : { x: event.clientX, y: event.clientY };
    if (menuOpen || !tile.кадр || immediate) return handlers.onMenu(tile, at);
    pending.current = setTimeout(() => {
      pending.current = null;
      handlers.onMenu(tile, at);
    }, CAMERA_MENU_DELAY_MS);
  };
  return (
    <button
      type="button"
      className={speaking ? 'call-tile speaking' : 'call-tile'}
      data-identity={tile.id}
      data-speaking={speaking ? '' : undefined}
      data-muted={tile.muted || tile.deafened ? '' : undefined}
      data-cam={tile.кадр ? '' : undefined}
      data-warming={tile.поднимается ? '' : undefined}
      data-camhidden={tile.спрятан ? '' : undefined}
      aria-expanded={menuOpen}
      style={style}
      onClick={onClick}
      onDoubleClick={() => {
        if (!tile.камераЕсть || tile.спрятан) return;
        cancel();
        handlers.onFocusCamera(tile.id);
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        cancel();
        handlers.onMenu(tile, { x: event.clientX, y: event.clientY });
      }}
    >
      <TileBody tile={tile} expanded={expanded} tone={tone} avatarSize={avatarSize} focused={focused} handlers={handlers} />
      {speaking ? <span className="sr-only">Говорит</span> : null}
    </button>
  );
});

export interface RingPerson {
  id: string;
  name: string;
  avatar: string | null;
}

/** A member being rung, who has not joined yet. */
export function RingTile({ person, уходит, avatarSize }: { person: RingPerson; уходит: boolean; avatarSize: number }) {
  return (
    <div className="call-tile call-ring" data-identity={person.id} data-leaving={уходит ? '' : undefined}>
      <span className="call-ring-face">
        <Avatar name={person.name} seed={person.id} src={person.avatar} size={avatarSize} />
      </span>
      <span className="call-tile-name">
        <span className="sr-only">Звоним: </span>
        <span className="call-tile-label">{person.name}</span>
      </span>
    </div>
  );
}

export function SpeakerTile({ tile, onMenu }: { tile: TileData; onMenu: (tile: TileData, at: MenuPoint) => void }) {
  const open = (event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    onMenu(tile, event.detail === 0 ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : { x: event.clientX, y: event.clientY });
  };
  return (
    <button type="button" className="call-speaker speaking" data-identity={tile.id} onClick={open} onContextMenu={open}>
      {tile.кадр ? (
        <TileVideo stream={tile.кадр} mirror={tile.own} fit="contain" label={ownName(tile)} />
      ) : (
        <>
          <span className="call-tile-tone" aria-hidden="true" />
          <Avatar name={tile.name} seed={tile.id} src={tile.avatar} size={120} рамка={tile.frame} />
        </>
      )}
      {tile.камераЕсть && !tile.own ? <CameraStalledChip identity={tile.id} подпись={tile.name} /> : null}
      <span className="call-speaker-foot">
        <MuteMark muted={tile.muted} deafened={tile.deafened} вид="плашка" />
        <span className="sr-only">В центре: </span>
        <span className="call-tile-label">{ownName(tile)}</span>
        <NameMarks tile={tile} />
      </span>
      <SoundBubbleMark userId={tile.id} />
      {tile.sharing ? <span className="call-tile-mark">Показывает экран</span> : null}
      {tile.спрятан ? <span className="call-tile-mark" data-mark="hidden">Видео скрыто вами</span> : null}
    </button>
  );
}
