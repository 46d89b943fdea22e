// `MobileCallDock`: a running call on a phone-size screen: a full page with a grid tuned for phones,
// hold-to-talk in push-to-talk mode, a short controls row with an "Ещё" sheet, and a mini bar when
// the user folds the call to use the rest of the app.
import { ArrowsInSimple, DotsThree } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { Modal } from '../../../kit/Modal';
import { useNarrow } from '../../../kit/narrow';
import * as store from '../../../store';
import { screenQualityOf, selectLocalSpeaking, useVoice } from '../../../store/voice';
import { toggleVoiceInvite } from '../../../window/guildWindows';
import { AudioSettingsSheet } from '../AudioSettingsSheet';
import { CallControlButton, CallControlsBar } from '../CallControls';
import { CallQualityEntry } from '../CallQualityEntry';
import { CallTimer } from '../CallTimer';
import { fitCallGrid, fitMobileGrid, tileAvatarSize } from '../callGrid';
import { useCallPeople } from '../callPeople';
import { useCameraFocus } from '../CameraFocusView';
import { cameraCeiling } from '../cameraPlan';
import { controlsRow, listenOnlyText } from '../controlsModel';
import { CONTROL_ACTIONS, useControlsWorld } from '../controlsWorld';
import { useDmCallActions } from '../dmCallActions';
import { useLingeringList } from '../lingeringList';
import { VoiceChatButton } from '../lobby/VoiceChatButton';
import { VoiceChatPanel } from '../lobby/VoiceChatPanel';
import { useCallPlace } from '../overlay/useCallPlace';
import { ParticipantMenu } from '../ParticipantMenu';
import { ScreenQualityPicker } from '../ScreenQualityPicker';
import { startOrAskScreenShare } from '../screenShareRule';
import { ringTargets } from '../stageTitle';
import { useStageSize } from '../stageSize';
import { useStageCameras } from '../useStageCameras';
import { displayName, PersonTile, RingTile, type MenuPoint, type RingPerson, type TileData, type TileHandlers } from '../tiles';
import { cameraAvatarSize, dockCameras, dockRow } from './dockRules';
import { HoldToTalk } from './HoldToTalk';
import './mobile.css';

const GAP = 14;
const TILE_CAP = 300;
const TILE_MIN = 109;
const AVATAR_RESERVE = 79;
const RING_LINGER_MS = 200;
const NO_RINGS: RingPerson[] = [];
const FIRST_STAGE = { width: 360, height: 560 };

export function MobileCallDock() {
  const narrow = useNarrow();
  const call = useCallPlace();
  if (!narrow || !call.inCall || !call.channelId) return null;
  return <Dock key={call.channelId} channelId={call.channelId} channelName={call.channelName} kind={call.kind === 'dm' ? 'dm' : 'channel'} />;
}

/** Marks the document while the dock shows whole or folded. */
function usePageMarks(minimised: boolean): void {
  useEffect(() => {
    const root = document.documentElement;
    if (minimised) root.setAttribute('data-callbar', 'mini');
    else root.setAttribute('data-callfull', '');
    return () => {
      root.removeAttribute('data-callbar');
      root.removeAttribute('data-callfull');
    };
  }, [minimised]);
}

function Dock({ channelId, channelName, kind }: { channelId: string; channelName: string; kind: 'dm' | 'channel' }) {
  const { user, me, people, nicknames, dm, ringing, place, view, ordered, tilesOf } = useCallPeople(channelId, true);
  const world = useControlsWorld();
  const voice = useVoice(useShallow((state) => ({ inputMode: state.inputMode, screenSharing: state.screenSharing, screenQuality: state.screenQuality, screenQualityPicked: state.screenQualityPicked })));
  const anyoneSpeaks = useVoice((state) => selectLocalSpeaking(state) || state.participants.some((participant) => participant.speaking));
  const chatOpen = store.useApp((state) => kind === 'channel' && state.чатГолосового === channelId);
  const [minimised, setMinimised] = useState(false);
  const [sheet, setSheet] = useState<null | 'ещё' | 'показ' | 'настройки'>(null);
  const [menu, setMenu] = useState<{ target: TileData; at: MenuPoint } | null>(null);
  const grid = useRef<HTMLDivElement>(null);
  const moreButton = useRef<HTMLButtonElement>(null);
  const size = useStageSize(grid, !minimised, FIRST_STAGE);
  usePageMarks(minimised);

  // Any request to open the call unfolds it; starting a share or a dropped call closes the share sheet.
  const requests = store.useApp((state) => state.callOverlayNonce);
  const [seenRequests, setSeenRequests] = useState(requests);
  if (seenRequests !== requests) {
    setSeenRequests(requests);
    setMinimised(false);
  }
  if (sheet === 'показ' && (voice.screenSharing || !place.presentHere)) setSheet(null);

  const visibleCams = useMemo(
    () => ordered.filter((entry) => entry.camOn && !view.hiddenCams.includes(entry.person.id) && !(entry.person.id === me && view.hideSelfView)).map((entry) => entry.person.id),
    [ordered, view.hiddenCams, view.hideSelfView, me],
  );
  const camFocus = useCameraFocus(visibleCams);
  const camerasOn = visibleCams.length > 0;
  const count = camFocus.фокус !== null ? 1 : ordered.length;
  const inCall = useMemo(() => new Set(people.map((person) => person.id)), [people]);
  const rung = useMemo<RingPerson[]>(
    () => (kind === 'dm' ? ringTargets((dm?.members ?? []).map((member) => ({ id: member.steamId64, name: displayName(nicknames[member.steamId64], member.name), avatar: member.avatar ?? null })), ringing, inCall, me) : NO_RINGS),
    [kind, dm, ringing, inCall, me, nicknames],
  );
  const ringTiles = useLingeringList(place.connectedHere && !place.reconnecting && camFocus.фокус === null ? rung : NO_RINGS, (person) => person.id, RING_LINGER_MS);
  const tileCount = camFocus.фокус !== null ? 1 : count + ringTiles.length;
  const fit = camerasOn ? fitCallGrid(tileCount, size.width, size.height, { gap: GAP, aspect: 16 / 9 }) : null;
  const mobileFit = camerasOn ? null : fitMobileGrid(tileCount, size.width, size.height, GAP, TILE_MIN);
  const tileWidth = fit?.tileWidth ?? mobileFit!.tileWidth;
  const aspect = fit ? 16 / 9 : Math.max(mobileFit!.aspect, mobileFit!.tileWidth / TILE_CAP);
  const received = useStageCameras({ active: place.connectedHere, visible: dockCameras(visibleCams, camFocus.фокус), focused: camFocus.фокус, speaker: null, strip: false, tileWidth });
  const tiles = useMemo(() => {
    const ceiling = cameraCeiling({ focused: camFocus.фокус, visible: visibleCams, received, hidden: view.hiddenCams, me });
    return tilesOf(ordered, ceiling);
  }, [tilesOf, ordered, camFocus.фокус, visibleCams, received, view.hiddenCams, me]);
  const shown = camFocus.фокус !== null ? tiles.filter((tile) => tile.id === camFocus.фокус) : tiles;
  const avatarSize = camerasOn ? cameraAvatarSize(tileWidth) : tileAvatarSize(tileWidth, aspect, AVATAR_RESERVE);
  const gridStyle = { '--mc-cols': fit?.columns ?? mobileFit!.columns, '--mc-tile-w': `${tileWidth}px`, '--mc-tile-ratio': String(aspect), '--mc-gap': `${GAP}px` } as CSSProperties;

  const openMenu = useCallback((target: TileData, at: MenuPoint) => setMenu((open) => (open?.target.id === target.id ? null : { target, at })), []);
  const handlers = useMemo<TileHandlers>(() => ({ onMenu: openMenu, onFocusCamera: camFocus.переключить }), [openMenu, camFocus.переключить]);
  const openInvite = useCallback(() => {
    const box = moreButton.current?.getBoundingClientRect();
    toggleVoiceInvite({ channelId, channelName, x: 8, y: box?.top ?? window.innerHeight - 88, надКнопкой: true });
  }, [channelId, channelName]);
  const callAgain = useDmCallActions(channelId, kind === 'channel', openInvite);

  const present = controlsRow('mobile', world).row.length;
  const { limit, more } = dockRow(present, callAgain.строка !== undefined);
  const { row, menu: overflow } = controlsRow('mobile', world, limit);
  const run = (key: string, element: HTMLElement) => {
    if (key === 'settings') return setSheet('настройки');
    if (key === 'screen') {
      const actions = useVoice.getState();
      return startOrAskScreenShare({ идёт: voice.screenSharing, остановить: () => void actions.stopScreenShare(), начатьСразу: () => actions.startScreenShare(), спроситьКачество: () => setSheet('показ') });
    }
    CONTROL_ACTIONS[key as keyof typeof CONTROL_ACTIONS]?.(element);
  };
  const title = place.reconnecting ? 'Переподключение…' : channelName;
  const listenOnly = world.listenOnly ? listenOnlyText(world) : null;

  if (minimised) {
    return (
      <div className="mc-mini" data-speaking={anyoneSpeaks ? '' : undefined}>
        <button type="button" className="mc-mini-open" aria-label="Развернуть звонок" onClick={() => setMinimised(false)}>
          <strong>{title}</strong>
          <span>Вы в звонке · нажмите, чтобы открыть</span>
        </button>
        <CallControlsBar поверхность="mini" мир={world} размер={18} />
      </div>
    );
  }

  return (
    <section className="mc-dock" aria-label={`Звонок: ${title}`} data-chat={chatOpen ? '' : undefined}>
      <header className="mc-head">
        <button type="button" className="icon-btn" aria-label="Свернуть звонок" data-tip="Свернуть звонок" onClick={() => setMinimised(true)}>
          <ArrowsInSimple size={22} />
        </button>
        <div className="mc-title">
          <h2>{title}</h2>
          {!place.reconnecting && people.length > 0 ? (
            <p>
              {people.length} в звонке · <CallTimer channelId={channelId} />
            </p>
          ) : null}
        </div>
        {kind === 'channel' ? (
          <>
            <VoiceChatButton channelId={channelId} />
            <CallQualityEntry />
          </>
        ) : null}
      </header>
      {chatOpen ? (
        <div className="mc-chat">
          <VoiceChatPanel channelId={channelId} channelName={channelName} onClose={() => store.закрытьЧатГолосового()} />
        </div>
      ) : null}
      <div ref={grid} className="mc-grid" data-cams={camerasOn ? '' : undefined} style={gridStyle}>
        {shown.map((tile) => (
          <PersonTile key={tile.id} tile={tile} me={me} expanded tone avatarSize={avatarSize} focused={tile.id === camFocus.фокус} menuOpen={menu?.target.id === tile.id} handlers={handlers} immediate />
        ))}
        {ringTiles.map((person) => (
          <RingTile key={`ring:${person.id}`} person={person} уходит={person.уходит} avatarSize={avatarSize} />
        ))}
      </div>
      {voice.inputMode === 'ptt' ? <HoldToTalk listenOnly={listenOnly} /> : null}
      <footer className="mc-controls">
        {row.map((item) => (
          <CallControlButton key={item.ключ} действие={item} вид="ctl" размер={22} onНажать={(element) => run(item.ключ, element)} />
        ))}
        {more ? (
          <button ref={moreButton} type="button" className="call-ctl mc-more" aria-label="Ещё" data-tip="Ещё" aria-expanded={sheet === 'ещё'} onClick={() => setSheet('ещё')}>
            <DotsThree size={22} weight="bold" />
          </button>
        ) : null}
      </footer>
      {sheet === 'ещё' ? (
        <Modal title="Ещё" onClose={() => setSheet(null)}>
          <div className="mc-sheet-list" role="menu">
            {callAgain.строка ? (
              <button
                type="button"
                role="menuitem"
                className="mc-sheet-item"
                aria-disabled={callAgain.строка.disabled || undefined}
                data-forbidden={callAgain.строка.disabled ? '' : undefined}
                title={callAgain.строка.hint}
                onClick={() => {
                  if (callAgain.строка?.disabled) return;
                  setSheet(null);
                  callAgain.строка?.onClick?.();
                }}
              >
                {callAgain.строка.icon}
                {callAgain.строка.label}
                {callAgain.строка.disabled && callAgain.строка.hint ? <small>{callAgain.строка.hint}</small> : null}
              </button>
            ) : null}
            {callAgain.строка && overflow.length > 0 ? <hr /> : null}
            {overflow.map((item) => (
              <button
                key={item.ключ}
                type="button"
                role="menuitem"
                className="mc-sheet-item"
                aria-disabled={item.показ.вид === 'погашена' || undefined}
                onClick={(event) => {
                  if (item.показ.вид === 'погашена') return;
                  setSheet(null);
                  run(item.ключ, event.currentTarget);
                }}
              >
                {item.подпись}
              </button>
            ))}
          </div>
        </Modal>
      ) : null}
      {sheet === 'показ' ? (
        <Modal title="Показать экран" onClose={() => setSheet(null)}>
          <ScreenQualityPicker
            заголовок={false}
            current={voice.screenQuality}
            picked={voice.screenQualityPicked}
            onPick={(quality) => {
              setSheet(null);
              useVoice.getState().startScreenShare(screenQualityOf(quality));
            }}
          />
        </Modal>
      ) : null}
      {sheet === 'настройки' && user ? <AudioSettingsSheet user={user} onClose={() => setSheet(null)} /> : null}
      {menu ? <ParticipantMenu target={{ id: menu.target.id, name: menu.target.name, avatar: menu.target.avatar }} canControl={place.connectedHere && menu.target.id !== me} x={menu.at.x} y={menu.at.y} onClose={() => setMenu(null)} /> : null}
    </section>
  );
}

export default MobileCallDock;
