// The saved accounts of this device: one press signs in, without a password.
import { useEffect, useState } from 'react';
import { listSavedAccounts, type SavedAccount } from '../session/accounts';
import { FormFeedback } from './forms';
import { LoginFrame } from './LoginFrame';
import { signInSaved } from './savedAccountSignIn';

/** Shows the list; `onEmpty` runs when there turns out to be nothing to show. */
export function SavedAccounts(props: { onAdd: () => void; onEmpty: () => void }) {
  const [accounts, setAccounts] = useState<SavedAccount[] | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const { onEmpty } = props;

  useEffect(() => {
    let alive = true;
    void listSavedAccounts().then((list) => {
      if (!alive) return;
      if (list === null || list.length === 0) onEmpty();
      else setAccounts(list);
    });
    return () => {
      alive = false;
    };
  }, [onEmpty]);

  const enter = async (account: SavedAccount) => {
    if (busy !== null) return;
    setBusy(account.id);
    setFailure(null);
    const text = await signInSaved(account.id);
    setBusy(null);
    setFailure(text);
  };

  return (
    <LoginFrame title="Выберите учётную запись" lead="Нажмите «Войти» — пароль не понадобится.">
      {accounts === null ? <p role="status">Загружаем учётные записи…</p> : null}
      <ul className="saved-accounts">
        {(accounts ?? []).map((account) => (
          <li key={account.id} data-account-id={account.id}>
            {typeof account.avatar === 'string' ? <img src={account.avatar} alt="" width={32} height={32} /> : null}
            <span>{account.name}</span>
            <button type="button" className="primary" disabled={busy !== null} aria-label={`Войти: ${account.name}`} onClick={() => void enter(account)}>
              {busy === account.id ? 'Входим…' : 'Войти'}
            </button>
          </li>
        ))}
      </ul>
      {failure ? <FormFeedback title={failure} /> : null}
      <div className="login-links">
        <button type="button" className="link" onClick={props.onAdd}>
          Войти в другую учётную запись
        </button>
      </div>
    </LoginFrame>
  );
}
