// The account switcher: the compact list in the user's own popover and the window
// "Управление учётными записями".
import { Check, DotsThree, Plus, SignOut } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { create } from 'zustand';
import { Avatar } from '../../kit/Avatar';
import { pushLayer } from '../../kit/layers';
import { ListSkeleton } from '../../kit/Loaders';
import { Modal } from '../../kit/Modal';
import { useSession } from '../../services/session/useSession';
import { ACCOUNTS_MAX, useAccountList, type AccountRow } from './accountList';
import { AccountsLoadState } from './AccountsLoadState';
import './accounts.css';

export const useAccountWindow = create<{ open: boolean }>(() => ({ open: false }));
export const openAccountWindow = () => useAccountWindow.setState({ open: true });

/** A one-item menu: "Выход". */
export function MoreMenu({ name, onSignOut, disabled }: { name: string; onSignOut: () => void; disabled: boolean }) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const item = useRef<HTMLButtonElement>(null);
  const wrap = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    item.current?.focus();
    const release = pushLayer(() => {
      setOpen(false);
      button.current?.focus();
    });
    const outside = (event: MouseEvent) => !wrap.current?.contains(event.target as Node) && setOpen(false);
    document.addEventListener('mousedown', outside);
    return () => {
      release();
      document.removeEventListener('mousedown', outside);
    };
  }, [open]);
  return (
    <div className="account-more" ref={wrap}>
      <button ref={button} type="button" className="icon-button" aria-label={`Ещё — ${name}`} aria-haspopup="menu" aria-expanded={open} disabled={disabled} onClick={() => setOpen(!open)}>
        <DotsThree size={20} weight="bold" />
      </button>
      {open ? (
        <div className="account-more-menu ctx-menu" role="menu" data-popover-layer="true" onKeyDown={(event) => event.key === 'Tab' && setOpen(false)}>
          <button
            ref={item}
            type="button"
            role="menuitem"
            className="ctx-item danger-item"
            onClick={() => {
              setOpen(false);
              onSignOut();
            }}
          >
            <SignOut size={16} aria-hidden="true" />
            Выход
          </button>
        </div>
      ) : null}
    </div>
  );
}

export function AccountCompactList({ onClose }: { onClose: () => void }) {
  const user = useSession((state) => state.user);
  const { rows, failed, busy, error, switchTo } = useAccountList();
  if (!user) return null;
  return (
    <div className="account-compact">
      <div className="account-row compact current">
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={24} />
        <span className="account-name">{user.name}</span>
        <Check size={16} weight="bold" aria-label="Активная" />
      </div>
      {rows === null && !failed ? <ListSkeleton rows={1} label="Загружаем учётные записи…" /> : null}
      {rows?.map((row) => (
        <button key={row.id} type="button" className="account-row compact" aria-label={`Переключиться на ${row.name}`} disabled={busy !== null} onClick={() => void switchTo(row, onClose)}>
          <Avatar name={row.name} seed={row.id} src={row.avatar} size={24} />
          <span className="account-name">{row.name}</span>
        </button>
      ))}
      {error || failed ? (
        <p className="account-error" role="alert">
          {error ?? 'Не удалось загрузить учётные записи'}
        </p>
      ) : null}
      <div className="account-sep" />
      <button
        type="button"
        className="account-row compact"
        onClick={() => {
          onClose();
          openAccountWindow();
        }}
      >
        Управление учётными записями…
      </button>
    </div>
  );
}

function WindowRow({ row, current, busy, onSwitch, onSignOut }: { row: AccountRow; current: boolean; busy: string | null; onSwitch: () => void; onSignOut: () => void }) {
  return (
    <li className="account-row">
      <Avatar name={row.name} seed={row.id} src={row.avatar} size={40} />
      <span className="account-lines">
        <span className="account-name">{row.name}</span>
        {current ? <span className="account-note">Активная учётная запись</span> : null}
      </span>
      {current ? null : (
        <button type="button" className="button small" disabled={busy !== null} aria-busy={busy === row.id || undefined} onClick={onSwitch}>
          Переключиться
        </button>
      )}
      <MoreMenu name={row.name} disabled={busy !== null} onSignOut={onSignOut} />
    </li>
  );
}

function AccountWindow({ onClose }: { onClose: () => void }) {
  const user = useSession((state) => state.user);
  const { rows, failed, busy, error, retry, switchTo, signOut } = useAccountList();
  if (!user) return null;
  const full = rows !== null && 1 + rows.length >= ACCOUNTS_MAX;
  return (
    <Modal title="Управление учётными записями" подпись="Переключайтесь между учётными записями, не вводя данные заново. Можно сохранить до пяти." onClose={onClose} размер="md">
      <ul className="account-list">
        <WindowRow row={{ id: user.steamId64, name: user.name, avatar: user.avatar }} current busy={busy} onSwitch={() => undefined} onSignOut={() => void signOut(null)} />
        {rows?.map((row) => (
          <WindowRow key={row.id} row={row} current={false} busy={busy} onSwitch={() => void switchTo(row, onClose)} onSignOut={() => void signOut(row)} />
        ))}
      </ul>
      <AccountsLoadState loaded={rows !== null} failed={failed} retry={retry} retryClassName="link-button" />
      {error ? (
        <p className="account-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="account-add">
        <button type="button" className="button" disabled={rows === null || busy !== null || full} onClick={() => void switchTo(null)}>
          <Plus size={16} aria-hidden="true" />
          Добавить учётную запись
        </button>
        {full ? <span className="account-note">не больше 5</span> : null}
      </div>
    </Modal>
  );
}

export function AccountWindowHost() {
  const open = useAccountWindow((state) => state.open);
  return open ? <AccountWindow onClose={() => useAccountWindow.setState({ open: false })} /> : null;
}
