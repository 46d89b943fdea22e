// The saved accounts of this device: one press signs in, without a password.
import { AccountPicker } from '../accounts';
import { LoginFrame } from './LoginFrame';

/** Shows the list; `onEmpty` runs when there turns out to be nothing to show. */
export function SavedAccounts(props: { onAdd: () => void; onEmpty: () => void }) {
  return (
    <LoginFrame title="Выберите учётную запись" lead="Нажмите «Войти» — пароль не понадобится.">
      <AccountPicker onAdd={props.onAdd} onEmpty={props.onEmpty} />
    </LoginFrame>
  );
}
