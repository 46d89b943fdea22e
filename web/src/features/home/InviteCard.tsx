// The card that asks the user to bring friends: their profile link in a field, and a copy button
// whose failure leaves the link selected for copying by hand.
import { useEffect, useRef } from 'react';
import { useSession } from '../../services/session/useSession';
import { profileLink, useLinkCopy, type CopyState } from './profileLink';

const STATUS: Record<CopyState, string> = {
  idle: '',
  copying: 'Копируем ссылку…',
  copied: 'Ссылка скопирована',
  failed: 'Скопируйте выделенную ссылку из поля.',
};

export function InviteCard() {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const link = profileLink(me);
  const { state, copy } = useLinkCopy(link);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (state !== 'failed') return;
    field.current?.focus();
    field.current?.select();
  }, [state]);
  return (
    <section className="fr-invite" aria-label="Позовите друзей в QUORIN">
      <h3>Позовите друзей в QUORIN</h3>
      <p>Отправьте друзьям ссылку на свой профиль.</p>
      <div className="fr-invite-line">
        <input ref={field} readOnly aria-label="Ссылка вашего профиля" value={link} size={link.length} onFocus={(event) => event.currentTarget.select()} />
        <button type="button" className="button" disabled={state === 'copying'} onClick={() => void copy()}>
          {state === 'copied' ? 'Скопировано' : 'Скопировать'}
        </button>
      </div>
      <p className="fr-invite-status" role="status">
        {STATUS[state]}
      </p>
    </section>
  );
}
