// The e-mail row: the masked address, the code sent to the current address, then the new address;
// a change whose answer was lost is settled by reading the account again.
import { useState } from 'react';
import { notice } from '../../../../kit/notice';
import { PrivateValue } from '../../../../kit/PrivateValue';
import { useStreamerMode } from '../../../../services/cache/streamerMode';
import { accountRefusalText } from './accountRefusalText';
import type { AccountView } from './accountData';
import { changeEmail, emailChallenge, readAccount } from './accountRequests';
import { AccountRow, RowMessage, UnknownOutcome } from './AccountRow';
import { CodeCells } from './CodeCells';

export const EMAIL_UNKNOWN = 'Ответ не получен: новый адрес мог сохраниться. Проверьте результат, прежде чем менять адрес снова.';
const SENT = 'Письмо отправлено на новый адрес — загляните и в «Спам». Он начнёт действовать, когда вы перейдёте по ссылке.';
const SPAM = 'Письмо часто попадает в «Спам» — загляните туда, если его нет во «Входящих».';

export function maskEmail(address: string): string {
  const at = address.indexOf('@');
  if (at <= 0) return '•'.repeat(Math.max(3, address.length));
  return address[0] + '•'.repeat(Math.max(3, at - 1)) + address.slice(at);
}

type Step = { kind: 'idle' } | { kind: 'verify'; code: string } | { kind: 'form'; code: string } | { kind: 'unknown'; email: string };

export function EmailRow({ view, owner }: { view: AccountView; owner: () => boolean }) {
  const streamer = useStreamerMode((state) => state.enabled);
  const record = view.record!;
  const [shown, setShown] = useState(false);
  const [step, setStep] = useState<Step>({ kind: 'idle' });
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const reset = () => {
    setStep({ kind: 'idle' });
    setEmail('');
    setPassword('');
  };

  async function start() {
    setBusy(true);
    setMessage(null);
    const result = await emailChallenge();
    setBusy(false);
    if (!owner()) return;
    if (!result.ok) return setMessage(accountRefusalText(result.fail));
    setStep(result.data.skipped ? { kind: 'form', code: '' } : { kind: 'verify', code: '' });
  }

  function confirmed() {
    reset();
    void view.reread();
    notice(SENT, 'почта');
  }

  async function check(sent: string) {
    setBusy(true);
    const result = await readAccount();
    setBusy(false);
    if (!owner()) return;
    if (!result.ok) return setMessage(accountRefusalText(result.fail));
    setMessage(null);
    if (result.data.pendingEmail === sent || result.data.email === sent) return confirmed();
    reset();
    setMessage('Адрес не сменился — можно повторить.');
  }

  async function save(code: string) {
    const sent = email.trim().toLowerCase();
    setBusy(true);
    setMessage(null);
    const result = await changeEmail(sent, password, code);
    setBusy(false);
    setPassword('');
    if (!owner()) return;
    if (result.ok) return confirmed();
    if (result.unknown) return setStep({ kind: 'unknown', email: sent });
    setMessage(accountRefusalText(result.fail));
  }

  const value = record.email ? (
    <span className="acc-email">
      <PrivateValue value={record.email} label="Почта">
        {shown ? record.email : maskEmail(record.email)}
      </PrivateValue>
      {!record.emailVerified ? <span className="acc-chip">не подтверждена</span> : null}
      {!streamer ? (
        <button type="button" className="acc-link" onClick={() => setShown(!shown)}>
          {shown ? 'Скрыть' : 'Показать'}
        </button>
      ) : null}
    </span>
  ) : (
    'не указана'
  );

  return (
    <AccountRow
      title="Электронная почта"
      value={value}
      actions={
        step.kind === 'idle' ? (
          <button type="button" className="acc-button" disabled={busy} onClick={() => void start()}>
            Изменить
          </button>
        ) : null
      }
    >
      {record.pendingEmail && !streamer ? (
        <p className="acc-hint">{`Ждём подтверждения адреса ${record.pendingEmail}. Пока по ссылке из письма не перешли, вход идёт по прежнему адресу. ${SPAM}`}</p>
      ) : null}
      {step.kind === 'verify' ? (
        <div className="acc-form">
          <p>{`Код отправлен на ${streamer ? 'текущий адрес' : (record.email ?? '')}. Введите его — так мы убедимся, что старый ящик у вас под рукой. ${SPAM}`}</p>
          <CodeCells label="Код из письма" value={step.code} autoFocus onChange={(code) => setStep({ kind: 'verify', code })} />
          <div className="acc-actions">
            <button type="button" className="acc-button primary" disabled={step.code.length !== 6} onClick={() => setStep({ kind: 'form', code: step.code })}>
              Далее
            </button>
            <button type="button" className="acc-button" onClick={reset}>
              Отмена
            </button>
          </div>
        </div>
      ) : null}
      {step.kind === 'form' ? (
        <form
          className="acc-form"
          onSubmit={(event) => {
            event.preventDefault();
            if (email.includes('@') && password !== '' && !busy) void save(step.code);
          }}
        >
          <label className="acc-field">
            <span>Новый адрес</span>
            <input type="email" placeholder="name@example.com" value={streamer ? '' : email} disabled={streamer} onChange={(event) => setEmail(event.target.value)} />
          </label>
          <label className="acc-field">
            <span>Текущий пароль</span>
            <input type="password" value={password} autoComplete="current-password" onChange={(event) => setPassword(event.target.value)} />
          </label>
          <div className="acc-actions">
            <button type="submit" className="acc-button primary" disabled={streamer || !email.includes('@') || password === '' || busy}>
              Сохранить
            </button>
            <button type="button" className="acc-button" onClick={reset}>
              Отмена
            </button>
          </div>
        </form>
      ) : null}
      {step.kind === 'unknown' ? <UnknownOutcome text={EMAIL_UNKNOWN} busy={busy} onCheck={() => void check(step.email)} /> : null}
      <RowMessage text={message} />
    </AccountRow>
  );
}
