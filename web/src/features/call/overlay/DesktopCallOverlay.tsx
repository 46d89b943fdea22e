// `DesktopCallOverlay`: the expanded call over the whole main window on a desktop-size screen: the
// grid of people and shared screens, a focused camera or screen, the controls, and for a voice
// channel its chat beside the call.
import { ArrowsIn, Monitor } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { BrandMark } from '../../../kit/BrandMark';
import * as store from '../../../store';
import { CallControlsBar } from '../CallControls';
import { CallQualityEntry } from '../CallQualityEntry';
import { fitCallGrid } from '../callGrid';
import { useCallPeople } from '../callPeople';
import { useCameraFocus } from '../CameraFocusView';
import { useChromeShown } from '../chromeIdle';
import { control } from '../controlsModel';
import { useControlsWorld } from '../controlsWorld';
import { useDmCallActions } from '../dmCallActions';
import { useFullScreen } from '../fullScreen';
import { useLingeringList } from '../lingeringList';
import { VoiceChatButton } from '../lobby/VoiceChatButton';
import { VoiceChatPanel } from '../lobby/VoiceChatPanel';
import { ScreenShareTile, ScreenSlotLayer } from '../screen/ScreenShareTile';
import { useScreenView } from '../screen/useScreenView';
import { useStageSize } from '../stageSize';
import { useStageCameras } from '../useStageCameras';
import { useRungMembers, useStageTiles } from '../stageTiles';
import { FocusedCamera, StageOverlays } from '../stageParts';
import { useQuickAudio } from '../useQuickAudio';
import { useScreenControl } from '../useScreenControl';
import { FullScreenButton, InviteButton, openInviteAt } from '../sharedCallButtons';
import { PersonTile, RingTile, type MenuPoint, type RingPerson, type TileData, type TileHandlers } from '../tiles';
import { inviteTileShown, overlayAvatarSize, overlayLabel, overlayTitle } from './overlayText';
import { useCallPlace } from './useCallPlace';
import './overlay.css';

export interface DesktopCallOverlayProps {
  expanded: boolean;
  onCollapse(): void;
  onНастроитьКанал?: (channelId: string) => void;
}

const FIRST_STAGE = { width: 880, height: 720 };
const GAP = 8;
const STRIP_TILE = 150;
const RING_LINGER_MS = 200;
const NO_RINGS: RingPerson[] = [];

export function DesktopCallOverlay(props: DesktopCallOverlayProps) {
  const call = useCallPlace();
  if (!props.expanded || !call.inCall || !call.channelId) return null;
  return <OverlayBody {...props} channelId={call.channelId} channelName={call.channelName} kind={call.kind === 'dm' ? 'dm' : 'channel'} />;
}

interface BodyProps extends DesktopCallOverlayProps {
  channelId: string;
  channelName: string;
  kind: 'dm' | 'channel';
}

/** The latest request of `openCallOverlay`, taken once per counter change. */
function useOverlayRequests(focusCamera: (id: string) => void, enterFullScreen: () => void): void {
  const nonce = store.useApp((state) => state.callOverlayNonce);
  useEffect(() => {
    const request = store.useApp.getState().просьбаНакладке;
    if (!request) return;
    store.useApp.setState({ просьбаНакладке: null });
    if (typeof request.кадр === 'string') focusCamera(request.кадр);
    else if (request.монитор === true && !document.fullscreenElement) enterFullScreen();
    // Only a new request is news; the callbacks are read as they are then.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [nonce]);
}

function OverlayBody({ channelId, channelName, kind, onCollapse, onНастроитьКанал }: BodyProps) {
  const { user, me, people, nicknames, dm, ringing, place, view, participants, localIdentity, ordered, tilesOf } = useCallPeople(channelId, true);
  const world = useControlsWorld();
  const audio = useQuickAudio();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const screen = useScreenControl();
  const openSheet = useMemo(() => ({ settings: () => setSettingsOpen(true), screen: screen.press }), [screen.press]);
  const [menu, setMenu] = useState<{ target: TileData; at: MenuPoint } | null>(null);
  const root = useRef<HTMLElement>(null);
  const gridColumn = useRef<HTMLDivElement>(null);
  const focusSlot = useRef<HTMLDivElement>(null);
  const size = useStageSize(gridColumn, true, FIRST_STAGE);
  const fullScreen = useFullScreen(() => undefined);
  const screenFocus = useScreenView((state) => state.focus);
  const chatOpen = store.useApp((state) => kind === 'channel' && state.чатГолосового === channelId);

  const visibleCams = useMemo(
    () => participants.filter((participant) => participant.camOn).map((participant) => (participant.isLocal && me ? me : participant.identity)).filter((id) => !view.hiddenCams.includes(id) && !(id === me && view.hideSelfView)),
    [participants, me, view.hiddenCams, view.hideSelfView],
  );
  const camFocus = useCameraFocus(visibleCams);
  const videoOnly = view.hideNonVideo && ordered.some((entry) => entry.camOn || entry.sharing);
  const strip = camFocus.фокус !== null || screenFocus !== null;
  const fitBase = ordered.length;
  const received = useStageCameras({ active: place.connectedHere, visible: visibleCams, focused: camFocus.фокус, speaker: null, strip, tileWidth: strip ? STRIP_TILE : fitCallGrid(Math.max(1, fitBase), size.width, size.height, { gap: GAP }).tileWidth });

  const tiles = useStageTiles({ tilesOf, ordered, me, videoOnly, focused: camFocus.фокус, visibleCams, received, hiddenCams: view.hiddenCams });

  const rung = useRungMembers({ dm, ringing, people, me, nicknames }, kind === 'dm');
  const ringShown = place.connectedHere && !place.reconnecting && !videoOnly ? rung : NO_RINGS;
  const ringTiles = useLingeringList(ringShown, (person) => person.id, RING_LINGER_MS);

  const openMenu = useCallback((target: TileData, at: MenuPoint) => setMenu((open) => (open?.target.id === target.id ? null : { target, at })), []);
  const toggleFocus = camFocus.переключить;
  const focusCamera = useCallback(
    (id: string) => {
      useScreenView.getState().exitFocus();
      toggleFocus(id);
    },
    [toggleFocus],
  );
  const handlers = useMemo<TileHandlers>(() => ({ onMenu: openMenu, onFocusCamera: focusCamera }), [openMenu, focusCamera]);
  const takeCamera = useCallback(
    (id: string) => {
      useScreenView.getState().exitFocus();
      if (camFocus.фокус !== id) toggleFocus(id);
    },
    [camFocus.фокус, toggleFocus],
  );
  useOverlayRequests(takeCamera, fullScreen.toggle);
  // Focusing a screen clears the camera focus.
  const exitCamera = camFocus.выйти;
  useEffect(() => {
    if (screenFocus !== null) exitCamera();
  }, [screenFocus, exitCamera]);

  const openInvite = useCallback(() => openInviteAt(root.current?.querySelector('.dc-invite-tile button, .call-more'), channelId, channelName), [channelId, channelName]);
  const callAgain = useDmCallActions(channelId, kind === 'channel', openInvite);
  const chromeShown = useChromeShown(true, menu !== null || audio.menu !== null || screen.asking || settingsOpen, root);

  // Screen tiles register one layer up, so that the share shows here rather than in the stage.
  const sharers = place.connectedHere ? tiles.filter((tile) => tile.sharing) : [];
  const focusedSharer = screenFocus !== null ? (sharers.find((tile) => (tile.own ? (localIdentity ?? tile.id) : tile.id) === screenFocus) ?? null) : null;
  useEffect(() => {
    const node = focusSlot.current;
    if (!node || screenFocus === null) return;
    return useScreenView.getState().register({ identity: screenFocus, kind: 'focus', layer: 1, node });
  }, [screenFocus]);

  const focusedTile = camFocus.фокус !== null ? tiles.find((tile) => tile.id === camFocus.фокус) : undefined;
  const shown = tiles.filter((tile) => tile.id !== focusedTile?.id);
  const invite = inviteTileShown(people.length, ringShown.length, strip);
  const fit = fitCallGrid(shown.length + sharers.length + ringTiles.length + (invite ? 1 : 0), size.width, size.height, { gap: GAP });
  const gridStyle = strip ? undefined : ({ '--call-cols': fit.columns, '--call-tile-w': `${fit.tileWidth}px` } as CSSProperties);
  const avatarSize = overlayAvatarSize(strip, fit.tileWidth);
  const title = overlayTitle({ reconnecting: place.reconnecting, channelName, screenOf: focusedSharer?.name ?? null });
  const label = overlayLabel(title, people.length, rung.map((person) => person.name));
  const collapse = () => {
    fullScreen.leaveOwn();
    if (kind === 'dm') useScreenView.getState().exitFocus();
    onCollapse();
  };
  const share = control('screen', world);
  const guildCall = kind === 'channel';

  const inviteButton = guildCall ? <InviteButton channelId={channelId} channelName={channelName} size={20} /> : null;
  const edgeRight = (
    <span className="dc-edge-right">
      {fullScreen.allowed ? <FullScreenButton fullScreen={fullScreen} size={20} /> : null}
      <button type="button" className="icon-btn dc-collapse" aria-label="Свернуть звонок" data-tip="Свернуть звонок" onClick={collapse}>
        <ArrowsIn size={20} />
      </button>
    </span>
  );

  return (
    <section ref={root} className="dc-overlay" role="region" aria-label={label} data-chrome={chromeShown ? 'on' : 'off'} data-full={fullScreen.on ? '' : undefined} data-звонок="">
      <div className="dc-call">
        <header className="dc-head">
          <h2 className="dc-title" aria-live="polite">
            <Monitor size={18} aria-hidden="true" />
            <span>{title}</span>
          </h2>
          {fullScreen.on ? <CallQualityEntry /> : null}
          {guildCall ? <VoiceChatButton channelId={channelId} /> : null}
        </header>
        <div className="dc-main" data-focus={focusedTile?.кадр || focusedSharer ? '' : undefined}>
          <FocusedCamera tile={focusedTile} onExit={camFocus.выйти} />
          {focusedSharer ? <div ref={focusSlot} className="dc-screen-focus" aria-label={`Экран ${focusedSharer.name}`} /> : null}
          <div ref={gridColumn} className="dc-grid-column">
            <div className="call-grid dc-grid" data-strip={strip ? '' : undefined} style={gridStyle}>
              <ScreenSlotLayer.Provider value={1}>
                {sharers.map((tile) => (
                  <ScreenShareTile key={`screen:${tile.id}`} identity={tile.own ? (localIdentity ?? tile.id) : tile.id} name={tile.name} className="dc-tile" />
                ))}
              </ScreenSlotLayer.Provider>
              {shown.map((tile) => (
                <PersonTile key={tile.id} tile={tile} me={me} expanded tone avatarSize={avatarSize} focused={tile.id === camFocus.фокус} menuOpen={menu?.target.id === tile.id} handlers={handlers} />
              ))}
              {ringTiles.map((person) => (
                <RingTile key={`ring:${person.id}`} person={person} уходит={person.уходит} avatarSize={avatarSize} />
              ))}
              {invite ? (
                <div className="call-tile dc-invite-tile">
                  <span className="dc-invite-brand">
                    <BrandMark size={144} />
                  </span>
                  <div className="dc-invite-actions">
                    {guildCall ? (
                      <button type="button" className="button" onClick={openInvite}>
                        Пригласить в голосовой чат
                      </button>
                    ) : callAgain.строка ? (
                      <button type="button" className="button" disabled={callAgain.строка.disabled} data-tip={callAgain.строка.hint} onClick={() => callAgain.строка?.onClick?.()}>
                        {callAgain.строка.label}
                      </button>
                    ) : null}
                    {share.показ.вид !== 'нет' ? (
                      <button type="button" className="button" disabled={share.показ.вид === 'погашена'} data-tip={share.показ.вид === 'погашена' ? share.показ.причина : undefined} onClick={(event) => screen.press(event.currentTarget)}>
                        {world.screenSharing ? 'Остановить показ' : 'Показать экран'}
                      </button>
                    ) : null}
                  </div>
                </div>
              ) : null}
            </div>
          </div>
        </div>
        <footer className="dc-dock">
          <CallControlsBar поверхность="overlay" мир={world} группами onCaret={audio.open} left={inviteButton ?? undefined} right={edgeRight} переопределить={openSheet} раскрыто={{ screen: screen.asking }} видЗвонка={{ позвать: guildCall ? { label: 'Пригласить', onClick: openInvite } : callAgain.строка, табличный: true }} />
        </footer>
      </div>
      {chatOpen ? <VoiceChatPanel channelId={channelId} channelName={channelName} onClose={() => store.закрытьЧатГолосового()} onSetupChannel={onНастроитьКанал ? () => onНастроитьКанал(channelId) : undefined} /> : null}
      <StageOverlays audioMenu={audio.menu} picker={screen.picker} settingsFor={settingsOpen ? user : null} onCloseSettings={() => setSettingsOpen(false)} menu={menu} connected={place.connectedHere} me={me} onCloseMenu={() => setMenu(null)} />
    </section>
  );
}

export default DesktopCallOverlay;
