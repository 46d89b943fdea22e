// The bar at the very top of the signed-in client: history steps, the place, the connection
// status, and the quick switcher and support.
import { ArrowLeft, ArrowRight, ChatsTeardrop, Lifebuoy, MagnifyingGlass, ShieldCheck, UsersThree } from '@phosphor-icons/react';
import { initials, seededColour } from '../kit/avatarLook';
import * as store from '../store';
import { ConnectionIsland } from './ConnectionIsland';

function Place() {
  const view = store.useApp((state) => state.view);
  const guild = store.useApp((state) => (state.view === 'guild' ? state.guild : null));
  if (view === 'guild' && guild) {
    return (
      <span className="title-place">
        <span className="title-guild-mark" style={{ background: guild.icon ? undefined : seededColour(guild.id) }} aria-hidden="true">
          {guild.icon ? <img src={guild.icon} alt="" /> : initials(guild.name).slice(0, 1)}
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

export function TitleBar() {
  const supportUnread = store.useApp((state) => state.supportUnread);
  const navigation = (window as { navigation?: { canGoBack?: boolean; canGoForward?: boolean } }).navigation;
  return (
    <header className="app-shell-bar title-bar">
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
        <button type="button" className="icon-button" aria-label="Быстрый переход" data-tip="Быстрый переход" data-tip-sub="Ctrl+K" data-tip-side="bottom" data-предзагрузка="быстрый-переход">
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
      </div>
    </header>
  );
}
