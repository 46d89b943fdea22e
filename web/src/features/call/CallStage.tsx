// `CallStage`: one call inside the conversation: its people as tiles with cameras, speaking and mute
// marks, the members being rung, the title line and quality, the join button before joining and the
// controls after it; compact as a band over the conversation, or expanded over the whole page with
// the active speaker's big tile or one camera in focus, full screen and a chrome that hides when idle.
import { ArrowsIn, ArrowsOut, Users } from '@phosphor-icons/react';
import { useCallback, useMemo, useRef, useState, type CSSProperties, type WheelEvent } from 'react';
import { createPortal } from 'react-dom';
import { useNarrow } from '../../kit/narrow';
import { useVoice } from '../../store/voice';
import { GroupMembersList } from '../members';
import { useActiveSpeaker, type SpeakingSource } from './activeSpeaker';
import { CallControlsBar } from './CallControls';
import { CallQualityEntry } from './CallQualityEntry';
import { compactVideoCard, fitCallGrid, stageAvatarSize } from './callGrid';
import { useCallPeople } from './callPeople';
import { useStageSize } from './stageSize';
import { useCameraFocus } from './CameraFocusView';
import { cameraTileWidth } from './cameraPlan';
import { useChromeShown } from './chromeIdle';
import { COMPACT_LAYOUT } from './controlsModel';
import { useControlsWorld } from './controlsWorld';
import { useDmCallActions } from './dmCallActions';
import { useFullScreen } from './fullScreen';
import { ScreenShareTile } from './screen/ScreenShareTile';
import { useLingeringList } from './lingeringList';
import { stageStatus, stageTitle } from './stageTitle';
import { useRungMembers, useStageTiles } from './stageTiles';
import { PersonTile, RingTile, SpeakerTile, type MenuPoint, type RingPerson, type TileData, type TileHandlers } from './tiles';
import { useQuickAudio } from './useQuickAudio';
import { useScreenControl } from './useScreenControl';
import { FullScreenButton, InviteButton, openInviteAt } from './sharedCallButtons';
import { useStageCameras } from './useStageCameras';
import { FocusedCamera, StageOverlays } from './stageParts';
import './call.css';

export interface CallStageProps {
  channelId: string;
  channelName: string;
  kind?: 'dm' | 'channel';
}

const NO_RINGS: RingPerson[] = [];
const DENSE_FROM = 5;
const RING_LINGER_MS = 200;
const PEOPLE_KEY = 'quoval_call_people';
const LINE_PX = 16;

function readPeopleFlag(): boolean {
  try {
    return localStorage.getItem(PEOPLE_KEY) === '1';
  } catch {
    return false;
  }
}

function storePeopleFlag(on: boolean): void {
  try {
    localStorage.setItem(PEOPLE_KEY, on ? '1' : '0');
  } catch {
    // The choice holds for this window only.
  }
}

/** A vertical wheel over the strip scrolls it sideways; Ctrl+wheel and sideways wheels are left alone. */
function stripWheel(event: WheelEvent<HTMLDivElement>): void {
  if (event.ctrlKey || Math.abs(event.deltaX) >= Math.abs(event.deltaY)) return;
  const element = event.currentTarget;
  const unit = event.deltaMode === 1 ? LINE_PX : event.deltaMode === 2 ? element.clientWidth : 1;
  element.scrollLeft += event.deltaY * unit;
}

export function CallStage({ channelId, channelName, kind = 'dm' }: CallStageProps) {
  const { user, me, people, nicknames, dm, ringing, place, view, localIdentity, speakingSource, ordered, tilesOf } = useCallPeople(channelId);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const screen = useScreenControl();
  // The bar's settings button opens the devices section over the call; its screen button goes by the share rule.
  const openSheet = useMemo(() => ({ settings: () => setSettingsOpen(true), screen: screen.press }), [screen.press]);
  const narrow = useNarrow();
  const world = useControlsWorld();
  const audio = useQuickAudio();
  const [expanded, setExpanded] = useState(false);
  const [menu, setMenu] = useState<{ target: TileData; at: MenuPoint } | null>(null);
  const [peopleOpen, setPeopleOpen] = useState(readPeopleFlag);
  const root = useRef<HTMLElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const size = useStageSize(grid, expanded);
  const fullScreen = useFullScreen(() => setExpanded(true));

  // The stage folds back once the user is neither here, nor joining, nor reconnecting.
  if (expanded && !place.presentHere && !place.joiningHere && !place.reconnecting) setExpanded(false);

  const mobileHidden = narrow && place.presentHere;

  const visibleCams = useMemo(() => ordered.filter((entry) => entry.participant?.camOn && !view.hiddenCams.includes(entry.person.id)).map((entry) => entry.person.id), [ordered, view.hiddenCams]);
  const camFocus = useCameraFocus(visibleCams);
  const videoOnly = view.hideNonVideo && ordered.some((entry) => entry.camOn || entry.sharing);
  const others = ordered.filter((entry) => entry.person.id !== me && (!videoOnly || entry.camOn || entry.sharing));
  const speakerOn = expanded && view.speakerView && camFocus.фокус === null && !mobileHidden && others.length > 0;
  const othersSpeaking = useMemo<SpeakingSource>(() => ({ read: () => speakingSource.read().filter((id) => id !== me), subscribe: speakingSource.subscribe }), [speakingSource, me]);
  const speaker = useActiveSpeaker(speakerOn, others.map((entry) => entry.person.id).join(','), othersSpeaking);
  const strip = expanded && (camFocus.фокус !== null || speaker !== null);
  const camerasOn = ordered.filter((entry) => entry.participant?.camOn).length;
  const layerWidth = cameraTileWidth({ expanded, mobile: narrow, voiceStates: people.length, camerasOn });
  const received = useStageCameras({ active: place.connectedHere, visible: visibleCams, focused: camFocus.фокус, speaker, strip, tileWidth: layerWidth });

  const tiles = useStageTiles({ tilesOf, ordered, me, videoOnly, focused: camFocus.фокус, visibleCams, received, hiddenCams: view.hiddenCams });

  const rung = useRungMembers({ dm, ringing, people, me, nicknames });
  const ringShown = place.presentHere && !place.reconnecting && !videoOnly && !mobileHidden ? rung : NO_RINGS;
  const ringTiles = useLingeringList(ringShown, (person) => person.id, RING_LINGER_MS);

  const openMenu = useCallback((target: TileData, at: MenuPoint) => setMenu((open) => (open?.target.id === target.id ? null : { target, at })), []);
  const toggleFocus = camFocus.переключить;
  const focusCamera = useCallback(
    (id: string) => {
      toggleFocus(id);
      setExpanded(true);
    },
    [toggleFocus],
  );
  const handlers = useMemo<TileHandlers>(() => ({ onMenu: openMenu, onFocusCamera: focusCamera }), [openMenu, focusCamera]);
  const collapse = () => {
    fullScreen.leaveOwn();
    camFocus.выйти();
    setExpanded(false);
  };
  // The invite row lives in the "more" menu, so the picker opens at its button.
  const openInvite = useCallback(() => openInviteAt(root.current?.querySelector('.call-more'), channelId, channelName), [channelId, channelName]);
  const callAgain = useDmCallActions(channelId, kind === 'channel', openInvite);
  const chromeShown = useChromeShown(expanded, menu !== null || audio.menu !== null || screen.asking || settingsOpen, root);

  if (people.length === 0 && !place.presentHere && !place.joiningHere) return null;

  const status = stageStatus(place.reconnecting, place.presentHere, people.filter((person) => person.id !== me).length);
  const ringNames = rung.map((person) => person.name);
  const title = stageTitle({ status, expanded, channelName, ringNames });
  const quiet = !expanded && !place.reconnecting;
  const srTitle = quiet || (!expanded && ringNames.length > 0);
  const focusedTile = camFocus.фокус !== null ? tiles.find((tile) => tile.id === camFocus.фокус) : undefined;
  const speakerTile = strip && !focusedTile ? tiles.find((tile) => tile.id === speaker) : undefined;
  const bigId = focusedTile?.id ?? speakerTile?.id ?? null;
  const shown = mobileHidden ? [] : tiles.filter((tile) => tile.id !== bigId);
  const ringsCounted = videoOnly ? 0 : ringTiles.length;
  const fit = fitCallGrid(shown.length + ringsCounted, size.width, size.height);
  const gridStyle = expanded && !strip ? ({ '--call-cols': fit.columns, '--call-tile-w': `${fit.tileWidth}px` } as CSSProperties) : undefined;
  const dense = tiles.length >= DENSE_FROM;
  const videoOn = tiles.some((tile) => tile.камераЕсть || tile.sharing);
  const card = !expanded && !narrow && videoOn ? compactVideoCard(shown.length + ringsCounted) : null;
  const compactWidth = dense || narrow ? 116 : 152;
  const avatarSize = card?.avatar ?? stageAvatarSize({ strip, expanded, tileWidth: expanded ? fit.tileWidth : compactWidth, tiles: shown.length, mobile: narrow, dense });
  const tone = expanded || narrow || videoOn;
  const groupPeople = expanded && dm?.type === 'group';
  const canFullScreen = (place.presentHere || expanded) && fullScreen.allowed;
  const togglePeople = () => {
    storePeopleFlag(!peopleOpen);
    setPeopleOpen(!peopleOpen);
  };
  const invite = place.presentHere && place.channelCall ? <InviteButton channelId={channelId} channelName={channelName} size={18} /> : null;
  const headButtons = (
    <span className="call-head-tools">
      {!place.presentHere ? (
        <button type="button" className="call-join" disabled={place.joiningHere} onClick={() => void useVoice.getState().join(channelId, channelName, kind)}>
          {place.joiningHere ? 'Подключение…' : 'Присоединиться'}
        </button>
      ) : null}
      {groupPeople ? (
        <button type="button" className="icon-btn call-people-toggle" aria-label={peopleOpen ? 'Скрыть участников' : 'Показать участников'} data-tip={peopleOpen ? 'Скрыть участников' : 'Показать участников'} aria-pressed={peopleOpen} onClick={togglePeople}>
          <Users size={18} />
        </button>
      ) : null}
      {canFullScreen ? <FullScreenButton fullScreen={fullScreen} size={18} /> : null}
      {place.presentHere || expanded ? (
        <button type="button" className="icon-btn call-expand" aria-label={expanded ? 'Свернуть звонок' : 'Развернуть звонок в окне'} data-tip={expanded ? 'Свернуть' : 'Развернуть в окне'} onClick={expanded ? collapse : () => setExpanded(true)}>
          {expanded ? <ArrowsIn size={18} /> : <ArrowsOut size={18} />}
        </button>
      ) : null}
    </span>
  );

  const stage = (
    <section
      ref={root}
      className="call-stage"
      data-expanded={expanded ? '' : undefined}
      data-chrome={expanded ? (chromeShown ? 'on' : 'off') : undefined}
      data-звонок=""
      aria-label={`Звонок: ${channelName}`}
      style={card ? ({ '--call-card-w': `${card.width}px` } as CSSProperties) : undefined}
    >
      <header className="call-head">
        <h2 className={srTitle ? 'sr-only' : 'call-title'} aria-live="polite">
          {title}
        </h2>
        {quiet ? null : <CallQualityEntry />}
        {headButtons}
      </header>
      <div className="call-body">
        <div className="call-main">
          <FocusedCamera tile={focusedTile} onExit={camFocus.выйти} />
          {speakerTile ? <SpeakerTile tile={speakerTile} onMenu={openMenu} /> : null}
          <div
            ref={grid}
            className="call-grid"
            data-strip={strip ? '' : undefined}
            data-dense={dense ? '' : undefined}
            data-video={card ? '' : undefined}
            style={gridStyle}
            onWheel={strip ? stripWheel : undefined}
          >
            {shown.map((tile) => (
              <PersonTile key={tile.id} tile={tile} me={me} expanded={expanded} tone={tone} avatarSize={avatarSize} focused={tile.id === camFocus.фокус} menuOpen={menu?.target.id === tile.id} handlers={handlers} />
            ))}
            {place.connectedHere && !mobileHidden
              ? tiles.filter((tile) => tile.sharing).map((tile) => <ScreenShareTile key={`screen:${tile.id}`} identity={tile.own ? (localIdentity ?? tile.id) : tile.id} name={tile.name} />)
              : null}
            {ringTiles.map((person) => (
              <RingTile key={`ring:${person.id}`} person={person} уходит={person.уходит} avatarSize={avatarSize} />
            ))}
          </div>
        </div>
        {groupPeople && peopleOpen && dm ? (
          <aside className="call-people" aria-label="Участники звонка">
            <GroupMembersList group={dm} />
          </aside>
        ) : null}
      </div>
      {place.presentHere ? (
        <footer className="call-dock">
          <CallControlsBar
            поверхность="stage"
            мир={world}
            раскладка={COMPACT_LAYOUT}
            группами
            onCaret={audio.open}
            left={invite ?? undefined}
            переопределить={openSheet}
            раскрыто={{ screen: screen.asking }}
            видЗвонка={{ позвать: callAgain.строка, табличный: expanded && !narrow }}
          />
        </footer>
      ) : null}
      <StageOverlays audioMenu={audio.menu} picker={screen.picker} settingsFor={settingsOpen ? user : null} onCloseSettings={() => setSettingsOpen(false)} menu={menu} connected={place.connectedHere} me={me} onCloseMenu={() => setMenu(null)} />
    </section>
  );
  return expanded ? createPortal(stage, document.body) : stage;
}
