// The saved accounts on the sign-in page: one press signs in without a password, "Ещё" signs a
// saved account out of this device, and another account can be added.
import { Plus } from '@phosphor-icons/react';
import { useEffect } from 'react';
import { Avatar } from '../../kit/Avatar';
import { MoreMenu } from './AccountSwitcher';
import { useAccountList } from './accountList';
import { AccountsLoadState } from './AccountsLoadState';
import './accounts.css';

export function AccountPicker({ onAdd, onEmpty }: { onAdd: () => void; onEmpty: () => void }) {
  const { rows, failed, busy, error, retry, signOut, signInAs } = useAccountList();
  const empty = rows !== null && rows.length === 0;
  useEffect(() => {
    if (empty) onEmpty();
  }, [empty, onEmpty]);
  return (
    <div className="account-picker">
      <AccountsLoadState loaded={rows !== null} failed={failed} retry={retry} retryClassName="button small" />
      <ul className="account-rows">
        {(rows ?? []).map((row) => (
          <li key={row.id} className="account-row" data-account-id={row.id}>
            <Avatar name={row.name} seed={row.id} src={row.avatar} size={40} />
            <span className="account-name">{row.name}</span>
            <button type="button" className="button primary small" disabled={busy !== null} aria-busy={busy === row.id || undefined} aria-label={`Войти как ${row.name}`} onClick={() => void signInAs(row)}>
              {busy === row.id ? 'Входим…' : 'Войти'}
            </button>
            <MoreMenu name={row.name} disabled={busy !== null} onSignOut={() => void signOut(row)} />
          </li>
        ))}
      </ul>
      {error ? (
        <p className="account-error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="button" className="button account-add" disabled={busy !== null} onClick={onAdd}>
        <Plus size={16} aria-hidden="true" />
        Добавить учётную запись
      </button>
    </div>
  );
}
