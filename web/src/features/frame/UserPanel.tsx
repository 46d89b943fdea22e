// The dock at the bottom of the sidebar: who is signed in, their status, and their controls.
import { CaretDown, GearSix, Headphones, Microphone, MicrophoneSlash, SpeakerSimpleSlash, X } from '@phosphor-icons/react';
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { Avatar } from '../../kit/Avatar';
import { PanelGuard } from '../../kit/PanelGuard';
import type { Rect } from '../../kit/placement';
import { useVoice } from '../../store/voice';
import type { AudioKind } from './audioMenu/audioDevices';
import { MiniProfile, QuickAudioMenu } from './chunks';
import { MiniProfileSkeleton } from '../../kit/Skeletons';
import { closeDrawers } from '../../window/drawerState';
import { OwnSheet } from './OwnSheet';
import type { MiniAnchor, MiniOpening } from '../profile';
import { useNarrow } from '../../kit/narrow';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import * as store from '../../store';
import './userPanel.css';
import { ownPresence, ownStatusLine, wakeAtStatusEnd, type OwnStatusInput } from './ownStatus';

/** While the popover's code loads: its skeleton where the popover will stand. */
function OwnProfilePlaceholder({ anchor, onClose }: { anchor: MiniAnchor; onClose: () => void }) {
  return createPortal(
    <div className="own-profile-placeholder" style={{ left: anchor.left, bottom: innerHeight - anchor.bottom, width: anchor.width }} data-popover-layer="true">
      <button type="button" className="icon-button" aria-label="Закрыть профиль" onClick={onClose}>
        <X size={16} />
      </button>
      <MiniProfileSkeleton />
    </div>,
    document.body,
  );
}

const PANEL_GAP = 8;

/** The popover's anchor: 8 px above the panel, as wide as it. */
function panelAnchor(panel: HTMLElement | null): MiniAnchor | null {
  const box = panel?.getBoundingClientRect();
  return box ? { left: box.left, bottom: box.top - PANEL_GAP, width: box.width } : null;
}

/** The anchor taken when the popover opens, taken again as the window resizes while it is open. */
function usePanelAnchor(panel: RefObject<HTMLDivElement | null>, open: boolean): [MiniAnchor | null, () => void] {
  const [anchor, setAnchor] = useState<MiniAnchor | null>(null);
  const measure = useCallback(() => setAnchor(panelAnchor(panel.current)), [panel]);
  useEffect(() => {
    if (!open) return;
    addEventListener('resize', measure);
    return () => removeEventListener('resize', measure);
  }, [open, measure]);
  return [anchor, measure];
}

/** An opening bound to the signed-in session and the mounted panel; another account closes it. */
function useOwnOpening(open: boolean, accountId: string | null, close: () => void): MiniOpening | null {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);
  const opening = useMemo(() => {
    if (!open || accountId === null) return null;
    const owner = captureSessionOwner();
    return { isCurrent: () => mounted.current && owner() && useSession.getState().user?.steamId64 === accountId };
  }, [open, accountId]);
  const openedFor = useRef(accountId);
  useEffect(() => {
    if (open && openedFor.current !== accountId) close();
    openedFor.current = accountId;
  }, [open, accountId, close]);
  return opening;
}

/** The panel's own status, woken when a timed status runs out so the line changes on time. */
function useOwnStatus(): OwnStatusInput | null {
  const user = useSession((state) => state.user);
  const wsUp = store.useApp((state) => state.wsUp);
  const games = store.useApp((state) => (user ? state.activity[user.steamId64]?.games : undefined));
  const inCall = store.useApp((state) => !!user && Object.values(state.voiceStates).some((people) => people.some((person) => person.id === user.steamId64)));
  const [, setWoken] = useState(0);
  const settings = useMemo(() => (user?.settings ?? {}) as OwnStatusInput['settings'], [user?.settings]);
  useEffect(() => wakeAtStatusEnd(settings, () => setWoken((count) => count + 1)), [settings]);
  if (!user) return null;
  return { online: wsUp, settings, games: Array.isArray(games) ? (games as { name: string }[]).filter((game) => typeof game?.name === 'string') : [], inCall };
}

const CARETS: Record<AudioKind, { label: string; tip: string }> = {
  input: { label: 'Настройки микрофона', tip: 'Микрофон и режим ввода' },
  output: { label: 'Настройки вывода', tip: 'Устройство вывода' },
};
const TOGGLES: Record<AudioKind, { label: string; on: string; off: string }> = {
  input: { label: 'Микрофон', on: 'Включить микрофон', off: 'Выключить микрофон' },
  output: { label: 'Звук', on: 'Включить звук', off: 'Выключить звук' },
};

/** The microphone and sound toggles, each with a caret that opens the quick audio menu over the panel. */
function AudioToggles({ panel }: { panel: RefObject<HTMLDivElement | null> }) {
  const muted = useVoice((state) => state.selfMuted);
  const deafened = useVoice((state) => state.selfDeafened);
  const [menu, setMenu] = useState<{ kind: AudioKind; anchor: Rect; trigger: HTMLElement } | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  const caret = (kind: AudioKind) => (
    <button
      type="button"
      className="icon-button audio-caret"
      aria-label={CARETS[kind].label}
      data-tip={CARETS[kind].tip}
      aria-haspopup="menu"
      aria-expanded={menu?.kind === kind}
      data-предзагрузка="звук-быстро"
      onClick={(event) => {
        const box = panel.current?.getBoundingClientRect();
        if (menu?.kind === kind || !box) return setMenu(null);
        setMenu({ kind, anchor: { left: box.left, top: box.top, width: box.width, height: box.height }, trigger: event.currentTarget });
      }}
    >
      <CaretDown size={10} weight="bold" />
    </button>
  );
  const split = (kind: AudioKind, off: boolean, icon: ReactNode, toggle: () => void) => (
    <span className="audio-split">
      <button type="button" className="icon-button" aria-label={TOGGLES[kind].label} data-tip={off ? TOGGLES[kind].on : TOGGLES[kind].off} aria-pressed={off} data-off={off ? '' : undefined} onClick={toggle}>
        {icon}
      </button>
      {caret(kind)}
    </span>
  );
  return (
    <>
      {split('input', muted, muted ? <MicrophoneSlash size={18} /> : <Microphone size={18} />, () => useVoice.getState().toggleMute())}
      {split('output', deafened, deafened ? <SpeakerSimpleSlash size={18} /> : <Headphones size={18} />, () => useVoice.getState().toggleDeafen())}
      {menu ? (
        <PanelGuard название="Настройки звука" тесно ждём="Открываем настройки звука…" приЗакрытии={closeMenu}>
          <QuickAudioMenu kind={menu.kind} anchor={menu.anchor} trigger={menu.trigger} onClose={closeMenu} onOpenSettings={() => store.openSettings('devices')} />
        </PanelGuard>
      ) : null}
    </>
  );
}

export function UserPanel() {
  const user = useSession((state) => state.user);
  const status = useOwnStatus();
  const [own, setOwn] = useState(false);
  const closeOwn = useCallback(() => setOwn(false), []);
  const panel = useRef<HTMLDivElement>(null);
  const narrow = useNarrow();
  const [anchor, measureAnchor] = usePanelAnchor(panel, own && !narrow);
  const opening = useOwnOpening(own, user?.steamId64 ?? null, closeOwn);
  if (!user || !status) return null;
  const username = (user as { username?: string | null }).username;
  const line = ownStatusLine(status);
  return (
    <div ref={panel} className="user-panel">
      {own && !narrow && anchor && opening ? (
        <PanelGuard название="Мой профиль" тесно ждём={null} приЗакрытии={closeOwn}>
          <Suspense fallback={<OwnProfilePlaceholder anchor={anchor} onClose={closeOwn} />}>
            <MiniProfile user={user} anchor={anchor} onClose={closeOwn} opening={opening} />
          </Suspense>
        </PanelGuard>
      ) : null}
      {own && narrow ? <OwnSheet statusText={line.text} presence={ownPresence(status)} onClose={closeOwn} onEnter={closeDrawers} /> : null}
      <button type="button" className="user-identity" aria-label={`Мой профиль и статус${username ? `, логин @${username}` : ''}`} aria-expanded={own}
        onClick={() => {
          if (!own) measureAnchor();
          setOwn(!own);
        }}
      >
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={32} presence={ownPresence(status)} />
        <span className="user-lines">
          <span className="app-shell-user" data-user-id={user.steamId64}>
            {user.name}
          </span>
          <span className="user-status" data-tip={line.tip ?? undefined}>
            {line.emoji ? <span className="user-status-emoji">{line.emoji}</span> : null}
            {line.text}
            {line.more > 0 ? <span className="user-status-more">+{line.more}</span> : null}
          </span>
          {username ? <span className="user-handle">@{username}</span> : null}
        </span>
      </button>
      <div className="user-controls">
        <AudioToggles panel={panel} />
        <button type="button" className="icon-button" aria-label="Настройки пользователя" data-tip="Настройки пользователя" data-предзагрузка="настройки" onClick={() => store.openSettings()}>
          <GearSix size={18} />
        </button>
      </div>
    </div>
  );
}
