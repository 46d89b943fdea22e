// The dock at the bottom of the sidebar: who is signed in, their status, and their controls.
import { CaretDown, GearSix, Headphones, Microphone, MicrophoneSlash, SignOut, SpeakerSimpleSlash } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { AccountCompactList } from '../accounts';
import { Avatar } from '../../kit/Avatar';
import { pushLayer } from '../../kit/layers';
import { PanelGuard } from '../../kit/PanelGuard';
import type { Rect } from '../../kit/placement';
import { useVoice } from '../../store/voice';
import type { AudioKind } from './audioMenu/audioDevices';
import { QuickAudioMenu } from './chunks';
import { closeDrawers } from '../../window/drawerState';
import { OwnSheet } from './OwnSheet';
import { StatusBubble } from '../../window/StatusBubble';
import { openCustomStatus, PresenceMenu } from '../profile';
import type { PresenceStatus } from '../../kit/presence';
import { ownCustomStatus, type CustomStatus } from '../../shared/wire/people';
import { useNarrow } from '../../kit/narrow';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import './userPanel.css';
import { ownPresence, ownStatusLine, wakeAtStatusEnd, type OwnStatusInput } from './ownStatus';

/** The user's own card above the panel, as wide as it: who they are and their other accounts. */
function OwnPopover({ onClose, presence }: { onClose: () => void; presence: PresenceStatus }) {
  const user = useSession((state) => state.user);
  const logout = useSession((state) => state.logout);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const release = pushLayer(onClose);
    const outside = (event: MouseEvent) => !box.current?.contains(event.target as Node) && !(event.target as Element).closest('.user-identity') && onClose();
    document.addEventListener('mousedown', outside);
    return () => {
      release();
      document.removeEventListener('mousedown', outside);
    };
  }, [onClose]);
  // A different person signed in closes it.
  const opened = useRef(user?.steamId64);
  useEffect(() => {
    if (user?.steamId64 !== opened.current) onClose();
  }, [user, onClose]);
  if (!user) return null;
  return (
    <div ref={box} className="own-popover" data-popover-layer="true" role="dialog" aria-label="Мой профиль">
      <div className="own-card">
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={56} presence={presence} />
        <strong>{user.name}</strong>
        {/* Kept here rather than in the panel, whose row leaves the name its room. */}
        <button type="button" className="icon-button own-sign-out" aria-label="Выйти" data-tip="Выйти" onClick={() => void logout()}>
          <SignOut size={18} />
        </button>
      </div>
      <div className="own-status">
        <StatusBubble
          custom={ownCustomStatus((user.settings?.customStatus ?? null) as CustomStatus | null)}
          onEdit={() => {
            onClose();
            openCustomStatus();
          }}
          onClear={() => void store.saveSettings({ customStatus: null }, { сразу: true })}
        />
      </div>
      <PresenceMenu presence={presence} />
      <AccountCompactList onClose={onClose} />
    </div>
  );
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
  if (!user || !status) return null;
  const username = (user as { username?: string | null }).username;
  const line = ownStatusLine(status);
  return (
    <div ref={panel} className="user-panel">
      {own && !narrow ? <OwnPopover onClose={closeOwn} presence={ownPresence(status)} /> : null}
      {own && narrow ? <OwnSheet statusText={line.text} presence={ownPresence(status)} onClose={closeOwn} onEnter={closeDrawers} /> : null}
      <button type="button" className="user-identity" aria-label={`Мой профиль и статус${username ? `, логин @${username}` : ''}`} aria-expanded={own} onClick={() => setOwn(!own)}>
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
