// The whole page of a suspended account: why, the standing without its head, and a way out.
import { useState } from 'react';
import { Toaster } from '../../../../kit/Toaster';
import { useSession } from '../../../../services/session/useSession';
import { StandingPanel } from './StandingPanel';
import './standing.css';

export function Suspended() {
  const [leaving, setLeaving] = useState(false);
  return (
    <main className="suspended-screen">
      <h1>Доступ приостановлен</h1>
      <p>Учётная запись набрала слишком много действующих нарушений. Пока это так, QUORIN недоступен — кроме этой страницы.</p>
      <p>Это не навсегда: когда срок выйдет, доступ вернётся сам. Если наказание кажется несправедливым, обжалуйте его ниже — жалобу прочитает человек.</p>
      <StandingPanel безШапки />
      <button
        type="button"
        className="button"
        disabled={leaving}
        onClick={() => {
          setLeaving(true);
          void useSession.getState().logout();
        }}
      >
        {leaving ? 'Выходим…' : 'Выйти из учётной записи'}
      </button>
      <Toaster />
    </main>
  );
}

export default Suspended;
