// The shared screens of the user's call wherever the user is in the app: in a slot of the call view,
// as a floating picture, in full screen, or in a separate window; with the viewing controls, and the
// word to the engine about which shares the page needs to receive at all.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useShallow } from 'zustand/react/shallow';
import { ArrowSquareOut, ArrowsIn, ArrowsOut, EyeSlash, SpeakerHigh, SpeakerSlash, StopCircle } from '@phosphor-icons/react';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import * as store from '../../../store';
import { failureCodeOf, useVoice, shareSoundTexts, type Participant, type ScreenSourceDescription } from '../../../store/voice';
import { pushLayer } from '../../../kit/layers';
import { useNarrow } from '../../../kit/narrow';
import { useDocumentVisible } from '../../../kit/visibility';
import { createPopout, registerPopoutOpener, type PopoutKind } from './popout';
import { PopoutTitleBar } from './PopoutTitleBar';
import { currentSharer, degradedNote, pictureLabel, stageMode, visibleShares, watchedShare } from './stageRules';
import { FullScreenPeople } from './FullScreenPeople';
import { StreamHost } from './StreamHost';
import { dropHostsBut, hostFor, liveHosts } from './streamHosts';
import { slotFor, useScreenView } from './useScreenView';
import { usePipPlacement } from './usePipPlacement';
import { ScreenStallButton } from './ScreenStallButton';
import type { ViewerWindowState } from './viewerWindowState';
import './screen.css';

const QUALITY_NAMES = { max: 'Полное', low: 'Сниженное' } as const;
const SOUND_GRACE_MS = 1500;
const DEFAULT_VOLUME = 0.5;

interface ElementWithMove extends HTMLElement {
  moveBefore?(node: Node, child: Node | null): void;
}

/** Moves the host keeping its media playing where the document can. */
function moveInto(target: HTMLElement, host: HTMLElement): void {
  if (host.parentElement === target) return;
  const movable = target as ElementWithMove;
  if (typeof movable.moveBefore === 'function' && host.isConnected && host.ownerDocument === target.ownerDocument) movable.moveBefore(host, null);
  else target.append(host);
}

/** A share's sound state counts as missing only after it stayed so for a moment. */
function useLasting(value: boolean, ms: number): boolean {
  const [lasting, setLasting] = useState(false);
  useEffect(() => {
    if (!value) return;
    const timer = setTimeout(() => setLasting(true), ms);
    return () => {
      clearTimeout(timer);
      setLasting(false);
    };
  }, [value, ms]);
  return value && lasting;
}

export function ScreenShareStage() {
  const participants = useVoice((state) => state.participants);
  const voice = useVoice(
    useShallow((state) => ({
      connected: state.connected,
      reconnecting: state.reconnecting,
      channelId: state.channelId,
      channelName: state.channelName,
      kind: state.kind,
      guildId: state.guildId,
      screenSource: state.screenSource as ScreenSourceDescription | null,
      screenAudioWhy: state.screenAudioWhy,
      screenAudioFailure: state.screenAudioFailure as { code?: string | null } | null,
      screenAudioRetrying: state.screenAudioRetrying,
      screenVolumes: state.screenVolumes,
      screenQualities: state.screenQualities,
      качествоLiveKit: state.качествоLiveKit,
    })),
  );
  const view = useScreenView();
  const [kept, setKept] = useState<readonly Participant[]>([]);
  const sharingNow = participants.filter((participant) => participant.sharingScreen);
  // The last sharers are kept so that the stage survives a reconnect.
  if (sharingNow.length > 0 && sharingNow.map((sharer) => sharer.identity).join('\n') !== kept.map((sharer) => sharer.identity).join('\n')) setKept(sharingNow);
  const sharers = sharingNow.length === 0 && voice.reconnecting ? kept : sharingNow;
  const idsKey = sharers.map((sharer) => sharer.identity).join('\n');
  const current = currentSharer(sharers, view.selected);
  const liveSlots = view.slots.filter((slot) => slot.node.isConnected);
  const mode = stageMode(view.floating, sharers, liveSlots);
  const box = useRef<HTMLDivElement>(null);
  const home = useRef<HTMLDivElement>(null);
  const ownSlot = useRef<HTMLDivElement>(null);
  const [popped, setPopped] = useState<{ kind: PopoutKind | null; message: string | null; hidden: boolean; focused: boolean }>({ kind: null, message: null, hidden: false, focused: true });
  const pageVisible = useDocumentVisible();
  const [windowFocused, setWindowFocused] = useState(() => document.hasFocus());
  const present = voice.connected || voice.reconnecting;
  const shown = present && current !== null;

  const [chrome, setChrome] = useState<ViewerWindowState | null>(null);
  const [popout] = useState(() =>
    createPopout({
      changed: (kind, message, hidden, focused) => setPopped({ kind, message: message ?? null, hidden: hidden ?? false, focused: focused ?? true }),
      chromeChanged: setChrome,
    }),
  );
  useEffect(() => () => popout.dispose(), [popout]);
  // The shell's window is asked for its own chrome once the title bar is inside it.
  useEffect(() => {
    if (popped.kind === 'desktop') void popout.enableNativeChrome();
  }, [popped.kind, popout]);
  useLayoutEffect(() => popout.place(box.current, home.current));
  useEffect(
    () =>
      registerPopoutOpener((identity) => {
        useScreenView.getState().float(identity, 'mini');
        void popout.open(isDesktopShell());
      }),
    [popout],
  );

  useEffect(() => {
    const update = () => setWindowFocused(document.hasFocus());
    window.addEventListener('focus', update);
    window.addEventListener('blur', update);
    return () => {
      window.removeEventListener('focus', update);
      window.removeEventListener('blur', update);
    };
  }, []);

  // Keep the view store to the current sharers; with none left the stage attaches.
  useEffect(() => {
    const kept = idsKey === '' ? [] : idsKey.split('\n');
    useScreenView.getState().retain(kept);
    if (kept.length === 0) useScreenView.getState().attach();
    dropHostsBut(kept);
  }, [idsKey]);

  const visible = visibleShares({ mode, current, sharers, slots: liveSlots, hidden: view.hidden, focus: view.focus, selected: view.selected });
  const ownId = sharers.find((sharer) => sharer.isLocal)?.identity ?? null;
  const currentHidden = current !== null && view.hidden.includes(current.identity);
  const hiddenPage = popped.kind !== null && popped.kind !== 'video' ? popped.hidden : !pageVisible;
  const focusedWindow = popped.kind !== null && popped.kind !== 'video' ? popped.focused : windowFocused;

  const watched = watchedShare(visible, ownId);
  const audioFocus = current && !currentHidden ? current.identity : null;
  const nothingVisible = visible.length === 0;
  useEffect(() => {
    const actions = useVoice.getState();
    actions.pauseIncomingScreen(hiddenPage || nothingVisible);
    actions.pauseOwnScreenPreview(hiddenPage || !focusedWindow);
    if (hiddenPage) actions.setWatchedScreen(null, watched);
    else actions.setWatchedScreen(watched);
    actions.setScreenAudioFocus(audioFocus);
  }, [hiddenPage, nothingVisible, focusedWindow, watched, audioFocus]);

  // Every host goes to its sharer's slot when attached, else the current one to the stage's own slot.
  useLayoutEffect(() => {
    for (const [identity, host] of liveHosts()) {
      const slot = view.floating === null ? slotFor(liveSlots, identity) : null;
      if (slot) moveInto(slot.node, host);
      else if (identity === current?.identity && ownSlot.current) moveInto(ownSlot.current, host);
      else host.remove();
    }
  });

  // The call ends or its sharer goes while a pop-out window is open: it closes and says so.
  const poppedKind = popped.kind;
  const sharerName = current ? (current.isLocal ? 'Вы' : (current.name ?? current.identity)) : null;
  useEffect(() => {
    if (poppedKind === null || (shown && current)) return;
    popout.close();
    store.showToast({
      вид: 'служебное',
      id: 'screen-popout-ended',
      authorName: 'Демонстрация',
      preview: present ? 'Демонстрация завершилась. Окно просмотра закрыто.' : 'Звонок завершён. Окно просмотра закрыто.',
    });
  }, [poppedKind, shown, current, present, popout]);
  useEffect(() => popout.title(sharerName ?? 'Показ завершён'), [popout, sharerName, poppedKind]);

  const narrow = useNarrow();
  const pip = usePipPlacement(box, mode === 'docked' && popped.kind === null && shown, narrow);

  // Full screen: the size button takes focus and Escape goes back to docked.
  const fullNow = mode === 'full' && shown;
  useEffect(() => {
    if (!fullNow) return;
    box.current?.querySelector<HTMLElement>('.ss-size')?.focus();
    return pushLayer(() => useScreenView.getState().attach());
  }, [fullNow]);

  const portals = sharers.map((sharer) =>
    createPortal(<StreamHost sharer={sharer} visible={visible.includes(sharer.identity)} ownSource={voice.screenSource} ownSurface={null} />, hostFor(sharer.identity), sharer.identity),
  );

  if (!shown || !current) return <>{portals}</>;
  const inline = mode === 'inline';
  const full = mode === 'full';
  const popoutOpen = popped.kind !== null;
  const showStage = !inline && (!currentHidden || full);

  return (
    <>
      {portals}
      <div ref={home} className="ss-home">
        <div
          ref={box}
          className="ss-stage"
          data-mode={full ? 'full' : popoutOpen ? 'popout' : 'pip'}
          data-corner={pip.corner}
          hidden={!showStage}
          role={full ? 'dialog' : 'region'}
          aria-modal={full || undefined}
          aria-label={`Демонстрация: ${sharerName ?? ''}`}
          style={pip.style}
          {...pip.handlers}
        >
          {popped.kind === 'desktop' ? <PopoutTitleBar sharer={sharerName ?? ''} chrome={chrome} onControl={(action) => void popout.control(action)} onClose={() => popout.close()} /> : null}
          {full && sharers.length > 1 ? <SharerTabs sharers={sharers} current={current.identity} /> : null}
          <div className="ss-head">
            <span className="ss-live-name">{sharerName}</span>
            <span className="ss-meta">
              {pictureLabel(view.heights[current.identity], view.fps[current.identity])}
              <span className="ss-live">В ЭФИРЕ</span>
            </span>
          </div>
          <div ref={ownSlot} className="ss-slot" onDoubleClick={() => (full ? useScreenView.getState().attach() : useScreenView.getState().float(current.identity, 'full'))} />
          <StageNotes sharer={current} reconnecting={voice.reconnecting} popoutError={popped.message} ownQuality={voice.качествоLiveKit} quality={voice.screenQualities[current.identity]} />
          {full && voice.channelId ? <FullScreenPeople channelId={voice.channelId} /> : null}
          <Controls
            sharer={current}
            full={full}
            popoutOpen={popoutOpen}
            volume={voice.screenVolumes[current.identity] ?? DEFAULT_VOLUME}
            quality={voice.screenQualities[current.identity] === 'low' ? 'low' : 'max'}
            onPopout={() => {
              if (popoutOpen) popout.close();
              else {
                useScreenView.getState().float(current.identity, 'mini');
                void popout.open(isDesktopShell());
              }
            }}
            onResize={() => popout.resize()}
          />
          <BackToCall channelName={voice.channelName} />
        </div>
        {currentHidden && !inline && !full ? (
          <button type="button" className="ss-restore" aria-label="Вернуть показ экрана и его звук" onClick={() => useScreenView.getState().show(current.identity)}>
            Вернуть показ
          </button>
        ) : null}
      </div>
    </>
  );
}

function SharerTabs({ sharers, current }: { sharers: readonly Participant[]; current: string }) {
  const move = (event: React.KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
    const tabs = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('[role="tab"]')];
    const at = tabs.indexOf(document.activeElement as HTMLButtonElement);
    tabs[(at + (event.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length]?.focus();
  };
  return (
    <div className="ss-tabs" role="tablist" aria-label="Чей показ смотреть" onKeyDown={move}>
      {sharers.map((sharer) => (
        <button
          key={sharer.identity}
          type="button"
          role="tab"
          aria-selected={sharer.identity === current}
          onFocus={(event) => event.currentTarget.scrollIntoView({ block: 'nearest', inline: 'nearest' })}
          onClick={() => useScreenView.getState().select(sharer.identity)}
        >
          {sharer.isLocal ? 'Вы' : (sharer.name ?? sharer.identity)}
        </button>
      ))}
    </div>
  );
}

function StageNotes({ sharer, reconnecting, popoutError, ownQuality, quality }: { sharer: Participant; reconnecting: boolean; popoutError: string | null; ownQuality: string; quality: string | undefined }) {
  const height = useScreenView((state) => state.heights[sharer.identity]);
  const best = useScreenView((state) => state.bestHeights[sharer.identity] ?? 0);
  const degraded = !sharer.isLocal && quality !== 'low' ? degradedNote(height, best, sharer.name ?? sharer.identity, sharer.connectionQuality, ownQuality) : null;
  const noSound = useLasting(sharer.screenAudio !== undefined && sharer.screenAudio !== 'live', SOUND_GRACE_MS);
  return (
    <div className="ss-notes" aria-live="polite">
      {reconnecting ? <p>Восстанавливаем соединение…</p> : null}
      {popoutError ? <p>{popoutError}</p> : null}
      {degraded ? <p>{degraded}</p> : null}
      {!sharer.isLocal && sharer.показСтоит === true ? <ScreenStallButton identity={sharer.identity} /> : null}
      {noSound ? sharer.isLocal ? <OwnSoundNote /> : <p>{`${sharer.name ?? sharer.identity} показывает без звука компьютера`}</p> : null}
    </div>
  );
}

function OwnSoundNote() {
  const { why, failure, source, retrying } = useVoice(
    useShallow((state) => ({
      why: state.screenAudioWhy,
      failure: failureCodeOf(state.screenAudioFailure),
      source: state.screenSource as ScreenSourceDescription | null,
      retrying: state.screenAudioRetrying,
    })),
  );
  const texts = shareSoundTexts(why, failure, source?.kind === 'window' ? (source.process ?? null) : null);
  const again = () => {
    const actions = useVoice.getState();
    if (texts.можноПовторитьСоЗвуком) void actions.повторитьСоЗвуком();
    else void actions.stopScreenShare().then(() => actions.startScreenShare());
  };
  return (
    <button type="button" className="ss-sound-note" aria-busy={retrying} disabled={retrying} onClick={again}>
      {texts.плашка}
    </button>
  );
}

interface ControlsProps {
  sharer: Participant;
  full: boolean;
  popoutOpen: boolean;
  volume: number;
  quality: 'max' | 'low';
  onPopout(): void;
  onResize(): void;
}

function Controls({ sharer, full, popoutOpen, volume, quality, onPopout, onResize }: ControlsProps) {
  const actions = useVoice.getState();
  const soundGone = useLasting(sharer.screenAudio === 'none', SOUND_GRACE_MS);
  const other = quality === 'max' ? 'low' : 'max';
  const stop = sharer.isLocal ? (
    <button type="button" className="ss-btn ss-stop" aria-label="Остановить демонстрацию" data-tip="Остановить демонстрацию" onClick={() => void actions.stopScreenShare()}>
      <StopCircle size={18} />
      Остановить
    </button>
  ) : null;
  const sound =
    !sharer.isLocal && !soundGone ? (
      <span className="ss-volume" data-tip="Громкость звука демонстрации">
        <button
          type="button"
          className="icon-btn"
          aria-label={volume === 0 ? 'Включить звук демонстрации' : 'Заглушить демонстрацию'}
          onClick={() => actions.setScreenAudioVolume(sharer.identity, volume === 0 ? DEFAULT_VOLUME : 0)}
        >
          {volume === 0 ? <SpeakerSlash size={18} /> : <SpeakerHigh size={18} />}
        </button>
        <input type="range" min={0} max={1} step={0.05} value={volume} aria-label="Громкость демонстрации" onChange={(event) => actions.setScreenAudioVolume(sharer.identity, Number(event.target.value))} />
      </span>
    ) : null;
  const receive = sharer.isLocal ? null : full ? (
    <span className="ss-quality" role="radiogroup" aria-label="Качество приёма" data-tip="Качество приёма демонстрации">
      {(['max', 'low'] as const).map((name) => (
        <button key={name} type="button" role="radio" aria-checked={quality === name} data-tip={name === 'max' ? 'Полный кадр — сколько вытянет связь' : 'Полегче — меньше качать и декодировать'} onClick={() => actions.setScreenQuality(sharer.identity, name)}>
          {QUALITY_NAMES[name]}
        </button>
      ))}
    </span>
  ) : (
    <button
      type="button"
      className="ss-btn"
      aria-label={`Качество приёма: ${QUALITY_NAMES[quality]}. Переключить на ${QUALITY_NAMES[other]}`}
      data-tip={`Качество приёма: ${QUALITY_NAMES[quality]} — нажмите, чтобы сменить`}
      onClick={() => actions.setScreenQuality(sharer.identity, other)}
    >
      {QUALITY_NAMES[quality]}
    </button>
  );
  const pop = (
    <button type="button" className="icon-btn ss-popout-open" aria-label={popoutOpen ? 'Вернуть показ в приложение' : 'Открыть показ в отдельном окне'} data-tip={popoutOpen ? 'Вернуть показ в приложение' : 'Открыть показ в отдельном окне'} onClick={onPopout}>
      <ArrowSquareOut size={18} />
    </button>
  );
  const size = popoutOpen ? (
    <button type="button" className="icon-btn" aria-label="Изменить размер отдельного окна" data-tip="Компактное или крупное окно" onClick={onResize}>
      <ArrowsOut size={18} />
    </button>
  ) : (
    <button
      type="button"
      className="icon-btn ss-size"
      aria-label={full ? 'Свернуть показ' : 'Развернуть показ'}
      data-tip={full ? 'Свернуть' : 'Во весь экран'}
      onClick={() => (full ? useScreenView.getState().attach() : useScreenView.getState().float(sharer.identity, 'full'))}
    >
      {full ? <ArrowsIn size={18} /> : <ArrowsOut size={18} />}
    </button>
  );
  const hide = (
    <button type="button" className="icon-btn" aria-label="Скрыть показ и его звук" data-tip="Скрыть показ и его звук" onClick={() => useScreenView.getState().hide(sharer.identity)}>
      <EyeSlash size={18} />
    </button>
  );
  return (
    <div className="ss-controls">
      {full ? (
        <>
          {stop}
          {sound}
          {receive}
          {pop}
          {size}
          {hide}
        </>
      ) : (
        <>
          {sound}
          {receive}
          {pop}
          {size}
          {hide}
          {stop}
        </>
      )}
    </div>
  );
}

function BackToCall({ channelName }: { channelName: string | null }) {
  const name = channelName ?? 'Вернуться в звонок';
  const back = () => {
    useScreenView.getState().attach();
    const voice = useVoice.getState();
    const app = store.useApp.getState();
    if (voice.kind === 'dm' && voice.channelId) void store.selectDm(voice.channelId);
    else {
      if (voice.guildId && (app.view !== 'guild' || app.currentGuildId !== voice.guildId)) void store.selectGuild(voice.guildId);
      store.openCallOverlay();
    }
    requestAnimationFrame(() => {
      if (document.activeElement === document.body) document.querySelector<HTMLElement>('.ss-tile-open')?.focus();
    });
  };
  return (
    <button type="button" className="ss-back" aria-label={`Вернуться в звонок «${name}»`} onClick={back}>
      {name}
    </button>
  );
}
