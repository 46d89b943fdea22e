// Query parameters the frame takes once at start and then removes from the address.
import { emailChangeResultText } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { notice } from '../../kit/notice';

export function takeStartQuery(isStaff: boolean): void {
  const params = new URLSearchParams(location.search);
  const support = params.get('support');
  const admin = params.get('admin');
  const email = params.get('email');
  if (support === null && admin === null && email === null) return;
  if (support === '1') store.goSupport();
  else if (admin === '1' && isStaff) store.goAdmin();
  const text = email !== null ? emailChangeResultText(email) : null;
  if (text !== null) {
    notice(text, 'почта', email === 'expired' ? 'отказ' : email === 'changed' ? 'успех' : 'сведение');
    if (email === 'undone') void useSession.getState().revalidate();
  }
  params.delete('support');
  params.delete('admin');
  params.delete('email');
  const rest = params.toString();
  history.replaceState(history.state, '', `${location.pathname}${rest ? `?${rest}` : ''}${location.hash}`);
}
