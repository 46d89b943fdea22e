// The bar at the very top of the signed-in client: history steps, the place, the connection
// status, and the quick switcher and support.
import { ArrowLeft, ArrowRight, ChatsTeardrop, CornersIn, CornersOut, Lifebuoy, MagnifyingGlass, Minus, ShieldCheck, UsersThree, X } from '@phosphor-icons/react';
import { useState, type MouseEvent } from 'react';
import { isDesktopShell, invoke } from '../../services/bridge/nativeBridge';
import { initials, seededColour } from '../../kit/avatarLook';
import * as store from '../../store';
import { ConnectionIsland } from '../../window/ConnectionIsland';
import { SiteUpdateButton, UpdateManager } from '../updates';
import './userPanel.css';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

function Place() {
  const view = store.useApp((state) => state.view);
  const guild = store.useApp((state) => (state.view === 'guild' ? state.guild : null));
  if (view === 'guild' && guild) {
    return (
      <span className="title-place">
        <span className="title-guild-mark" style={{ background: guild.icon ? undefined : seededColour(guild.id) }} aria-hidden="true">
          {guild.icon ? <img src={resolveApiUrlMaybe(guild.icon)} alt="" /> : initials(guild.name).slice(0, 1)}
        </span>
        {guild.name}
      </span>
    );
  }
  const [Icon, text] =
    view === 'support'
      ? [Lifebuoy, 'Поддержка']
      : view === 'admin'
        ? [ShieldCheck, 'Админка']
        : view === 'boosts'
          ? [ChatsTeardrop, 'Бусты сервера']
          : view === 'dm'
            ? [ChatsTeardrop, 'Личные сообщения']
            : [UsersThree, 'Друзья'];
  return (
    <span className="title-place">
      <Icon size={16} aria-hidden="true" />
      {text}
    </span>
  );
}

// The shell draws no frame of its own: the page's bar carries the window buttons and the drag.
const windowCommand = (name: 'minimize' | 'toggle_maximize' | 'close' | 'start_dragging') => void invoke(`plugin:window|${name}`).catch(() => undefined);

function WindowButtons({ maximised, onToggle }: { maximised: boolean; onToggle: () => void }) {
  return (
    <div className="title-windows">
      <button type="button" className="title-window-button" aria-label="Свернуть" data-tip="Свернуть" data-tip-side="bottom" onClick={() => windowCommand('minimize')}>
        <Minus size={16} />
      </button>
      <button type="button" className="title-window-button" aria-label="Развернуть" data-tip={maximised ? 'Свернуть в окно' : 'Развернуть'} data-tip-side="bottom" onClick={onToggle}>
        {maximised ? <CornersIn size={16} /> : <CornersOut size={16} />}
      </button>
      <button type="button" className="title-window-button close" aria-label="Закрыть" data-tip="Закрыть" data-tip-side="bottom" onClick={() => windowCommand('close')}>
        <X size={16} />
      </button>
    </div>
  );
}

export function TitleBar() {
  const shell = isDesktopShell();
  const [maximised, setMaximised] = useState(false);
  const toggle = () => {
    windowCommand('toggle_maximize');
    setMaximised(!maximised);
  };
  // A primary press on the bar itself (not its buttons) drags the window; a double press toggles maximise.
  const onMouseDown = (event: MouseEvent) => {
    if (!shell || event.button !== 0 || (event.target as Element).closest('button,a,input,[role="button"]')) return;
    if (event.detail === 2) toggle();
    else windowCommand('start_dragging');
  };
  const supportUnread = store.useApp((state) => state.supportUnread);
  const navigation = (window as { navigation?: { canGoBack?: boolean; canGoForward?: boolean } }).navigation;
  return (
    <header className="app-shell-bar title-bar" onMouseDown={onMouseDown}>
      <div className="title-steps">
        <button type="button" className="icon-button" aria-label="Назад" data-tip="Назад" data-tip-side="bottom" disabled={navigation?.canGoBack === false} onClick={() => history.back()}>
          <ArrowLeft size={16} />
        </button>
        <button type="button" className="icon-button" aria-label="Вперёд" data-tip="Вперёд" data-tip-side="bottom" disabled={navigation?.canGoForward === false} onClick={() => history.forward()}>
          <ArrowRight size={16} />
        </button>
      </div>
      <div className="title-middle">
        <Place />
        <ConnectionIsland />
      </div>
      <div className="title-actions">
        <button type="button" className="icon-button" aria-label="Быстрый переход" data-tip="Быстрый переход" data-tip-sub="Ctrl+K" data-tip-side="bottom" data-предзагрузка="быстрый-переход" onClick={() => store.открытьПереход()}>
          <MagnifyingGlass size={16} />
        </button>
        <button
          type="button"
          className="icon-button"
          aria-label="Поддержка"
          data-tip={supportUnread > 0 ? `Поддержка · ${supportUnread} новых` : 'Поддержка'}
          data-tip-side="bottom"
          data-unread={supportUnread > 0 ? '' : undefined}
          onClick={() => store.goSupport()}
        >
          <Lifebuoy size={16} />
        </button>
        {shell ? <UpdateManager /> : <SiteUpdateButton />}
        {shell ? <WindowButtons maximised={maximised} onToggle={toggle} /> : null}
      </div>
    </header>
  );
}
