// The last step of a Steam sign-in: what we take from Steam, and the person's consent to it.
import { useEffect, useRef, useState } from 'react';
import { steamConsentRefusal } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { FormFeedback } from './forms';
import { LoginFrame } from './LoginFrame';
import { answerConsent, loadPendingSteam, type ConsentResult, type PendingSteam } from './steamConsent';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

const DATA_TAKEN: { item: string; why: string; newOnly?: true }[] = [
  { item: 'Ник и аватарка из Steam.', why: 'Так вас узнают друзья — поменять можно в профиле.' },
  { item: 'Номер профиля Steam.', why: 'По нему мы узнаём вас при следующем входе.' },
  { item: 'Возраст и уровень профиля Steam.', why: 'Защита серверов от одноразовых аккаунтов.', newOnly: true },
  { item: 'Адрес входа и время.', why: 'Чтобы заметить чужой вход и защитить аккаунт.' },
];

export function SteamConsent({ onLeave }: { onLeave: () => void }) {
  const [pending, setPending] = useState<PendingSteam | null>(null);
  const [agreed, setAgreed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<ConsentResult | null>(null);
  const abort = useRef<AbortController | null>(null);

  useEffect(() => {
    let alive = true;
    void loadPendingSteam().then((found) => {
      if (!alive) return;
      if (found) setPending(found);
      else onLeave();
    });
    return () => {
      alive = false;
      abort.current?.abort();
    };
  }, [onLeave]);

  if (!pending) return <LoginFrame title="Остался один шаг" lead="Проверяем вход через Steam…">{null}</LoginFrame>;

  const answer = async (accepted: boolean) => {
    if (busy || (accepted && !agreed)) return;
    setBusy(true);
    setResult(null);
    abort.current = new AbortController();
    const outcome = await answerConsent(pending, accepted, abort.current.signal);
    if (abort.current.signal.aborted) return;
    setBusy(false);
    if (!accepted) return onLeave();
    if (outcome.kind === 'ok') return void useSession.getState().load({ fresh: true });
    setResult(outcome);
  };

  const refusal = result && result.kind !== 'ok' ? steamConsentRefusal(result.kind, 'waitMs' in result ? result.waitMs : 0) : null;
  return (
    <LoginFrame
      title={pending.isNew ? 'Остался один шаг' : 'Нужно ваше согласие'}
      lead={pending.isNew ? 'Прежде чем создать аккаунт — коротко о том, какие данные мы берём' : 'Мы обновили документы и обязаны спросить вас об этом прямо'}
    >
      <div className="consent-steam">
        {pending.avatar ? <img src={resolveApiUrlMaybe(pending.avatar)} alt="" width={40} height={40} /> : null}
        <div>
          <strong>{pending.name}</strong>
          <div className="field-hint">Профиль Steam подтверждён</div>
        </div>
      </div>
      <ul className="consent-data">
        {DATA_TAKEN.filter((entry) => pending.isNew || !entry.newOnly).map((entry) => (
          <li key={entry.item}>
            {entry.item}
            <small>{entry.why}</small>
          </li>
        ))}
      </ul>
      <label className="consent-box">
        <input type="checkbox" required checked={agreed} onChange={(event) => setAgreed(event.target.checked)} />
        <span>
          Я принимаю <a href="/terms">Пользовательское соглашение</a> и даю согласие на обработку персональных данных на условиях{' '}
          <a href="/privacy">Политики конфиденциальности</a>.
        </span>
      </label>
      {refusal ? <FormFeedback title={refusal.title} detail={refusal.detail} /> : null}
      <div className="login-links">
        <button type="button" className="primary" disabled={busy || !agreed} onClick={() => void answer(true)}>
          {pending.isNew ? 'Создать аккаунт' : 'Продолжить'}
        </button>
        <button type="button" disabled={busy} onClick={() => void answer(false)}>
          Отмена
        </button>
      </div>
    </LoginFrame>
  );
}
