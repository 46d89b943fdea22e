// The password row; a change whose answer was lost stays unknown until the account, read again,
// shows whether the password's change date moved.
import { useState } from 'react';
import { notice } from '../../../../kit/notice';
import { склонение } from '../../../../shared/text';
import { accountRefusalText } from './accountRefusalText';
import { changePassword, readAccount } from './accountRequests';
import { AccountRow, RowMessage, UnknownOutcome } from './AccountRow';

export const PASSWORD_UNKNOWN = 'Ответ не получен: пароль мог смениться. Проверьте результат, прежде чем менять его снова.';

export function PasswordRow({ changedAt, owner }: { changedAt: string | null; owner: () => boolean }) {
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [repeat, setRepeat] = useState('');
  const [busy, setBusy] = useState(false);
  const [unknownSince, setUnknownSince] = useState<string | null | undefined>(undefined);
  const [message, setMessage] = useState<string | null>(null);

  const mismatch = repeat !== '' && repeat !== next;
  const ready = current !== '' && next.length >= 8 && next === repeat && !busy && unknownSince === undefined;

  function done(revoked: number) {
    setCurrent('');
    setNext('');
    setRepeat('');
    setMessage(null);
    notice(revoked > 0 ? `Пароль изменён. Вышли из ${revoked} ${склонение(revoked, ['устройства', 'устройств', 'устройств'])}.` : 'Пароль изменён.', 'пароль');
  }

  async function submit() {
    const before = changedAt;
    setBusy(true);
    setMessage(null);
    const result = await changePassword(current, next);
    setBusy(false);
    if (!owner()) return;
    if (result.ok) return done(result.data.revoked ?? 0);
    if (result.unknown) return setUnknownSince(before);
    setMessage(accountRefusalText(result.fail));
  }

  async function check() {
    setBusy(true);
    const result = await readAccount();
    setBusy(false);
    if (!owner()) return;
    if (!result.ok || result.data.passwordChangedAt === undefined) return setMessage(accountRefusalText(result.ok ? { error: 'invalid-response' } : result.fail));
    const changed = result.data.passwordChangedAt !== unknownSince;
    setUnknownSince(undefined);
    if (changed) return done(0);
    setMessage('Пароль не сменился — можно повторить.');
  }

  return (
    <AccountRow title="Пароль" description="Понадобится текущий пароль. После смены на остальных устройствах придётся войти заново — это и есть смысл смены.">
      <form
        className="acc-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (ready) void submit();
        }}
      >
        <label className="acc-field">
          <span>Текущий пароль</span>
          <input type="password" autoComplete="current-password" value={current} onChange={(event) => setCurrent(event.target.value)} />
        </label>
        <label className="acc-field">
          <span>Новый пароль</span>
          <input type="password" autoComplete="new-password" placeholder="не короче 8 символов" maxLength={200} value={next} onChange={(event) => setNext(event.target.value)} />
        </label>
        <label className="acc-field">
          <span>Ещё раз</span>
          <input type="password" autoComplete="new-password" maxLength={200} value={repeat} aria-invalid={mismatch || undefined} onChange={(event) => setRepeat(event.target.value)} />
        </label>
        {mismatch ? <p className="acc-message" data-tone="refusal">Пароли не совпадают.</p> : null}
        <div className="acc-actions">
          <button type="submit" className="acc-button primary" disabled={!ready}>
            Сменить пароль
          </button>
        </div>
      </form>
      {unknownSince !== undefined ? <UnknownOutcome text={PASSWORD_UNKNOWN} busy={busy} onCheck={() => void check()} /> : null}
      <RowMessage text={message} />
    </AccountRow>
  );
}
