// The two-factor row: turning authenticator codes on (password, QR code, first code), recovery
// codes shown once, new codes, turning it off. One change at a time in the whole application; an
// outcome that cannot be known holds every two-factor control in this window.
import { useState, type KeyboardEvent } from 'react';
import { notice } from '../../../../kit/notice';
import { codeDigits, isSubmittableMfaCode } from '../../../../shared/accountRules';
import type { AccountRecord } from '../../../../shared/wire/account';
import { finishSecurityChange, startSecurityChange, useAccountSecurity, type SecurityChangeKind } from '../../../../store/session';
import { accountRefusalText } from './accountRefusalText';
import { mfaDisable, mfaEnable, mfaInit, mfaRecovery, type AccountFail, type AccountResult } from './accountRequests';
import { AccountRow, RowMessage } from './AccountRow';
import { CodeCells } from './CodeCells';
import { clockNow } from './clock';
import { QrPanel } from './QrPanel';
import { RecoveryCodesCard } from './RecoveryCodesCard';
import { SecondFactorEntry } from './SecondFactorEntry';

export const UNKNOWN_2FA =
  'Результат изменения второго фактора неизвестен. Повторные изменения в этом окне приложения отключены. Проверка не снимает неопределённость прежней операции.';

/** Whether a failure proves the change did not happen. */
export function isDefiniteRefusal(kind: SecurityChangeKind, fail: AccountFail): boolean {
  switch (fail.error) {
    case 'invalid':
    case 'not a local account':
      return true;
    case 'too many attempts':
      return typeof fail.retryMs === 'number' && fail.retryMs > 0;
    case 'bad password':
      return kind !== 'enable';
    case 'bad code':
      return kind !== 'init';
    case 'already enabled':
      return kind === 'init' || kind === 'enable';
    case 'no pending secret':
      return kind === 'enable';
    case 'not enabled':
      return kind === 'disable' || kind === 'regenerate';
    default:
      return false;
  }
}

type Step = 'idle' | 'password' | 'scan' | 'codes';

interface Props {
  record: AccountRecord | null;
  reading: boolean;
  reread: () => Promise<boolean>;
  actor: string;
  owner: () => boolean;
}

function codesLeftHint(left: number): string {
  if (left === 0) return 'Коды закончились. Потерянный телефон теперь отрежет вас от аккаунта — перевыпустите набор.';
  if (left <= 3) return 'Осталось мало. Перевыпустите набор, пока телефон под рукой.';
  return 'Каждый работает один раз и заменяет код из приложения.';
}

export function TwoFactorRow({ record, reading, reread, actor, owner }: Props) {
  const mutation = useAccountSecurity((state) => state.mutation);
  const [step, setStep] = useState<Step>('idle');
  const [manage, setManage] = useState(false);
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const [secret, setSecret] = useState<{ secret: string; uri: string } | null>(null);
  const [codes, setCodes] = useState<readonly string[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [retryUntil, setRetryUntil] = useState(0);
  const [confirmed, setConfirmed] = useState<{ record: AccountRecord | null; enabled: boolean; left: number } | null>(null);
  const [gone, setGone] = useState(false);

  if (gone) return <AccountRow title="Двухфакторная аутентификация" description="Сессия изменилась. Откройте настройки заново." />;

  const live = confirmed && confirmed.record === record ? confirmed : null;
  const enabled = live ? live.enabled : record?.mfaEnabled === true;
  const left = live ? live.left : (record?.recoveryCodesLeft ?? 0);
  const unknown = mutation?.state === 'unknown';
  const busy = mutation !== null;

  async function refresh(after: string | null) {
    setStatus('Обновляем сведения об аккаунте…');
    const ok = await reread();
    if (!owner()) return;
    setStatus(ok ? after : 'Изменение подтверждено, но обновить сведения об аккаунте не удалось.');
  }

  async function run<T>(kind: SecurityChangeKind, request: () => Promise<AccountResult<T>>, onDone: (data: T) => void) {
    if (busy || !record || clockNow() < retryUntil || !startSecurityChange(actor, kind)) return;
    setError(null);
    setStatus('Изменение второго фактора ещё выполняется…');
    let result: AccountResult<T>;
    try {
      result = await request();
    } catch {
      result = { ok: false, fail: { error: 'exception' }, unknown: true };
    }
    const refused = !result.ok && isDefiniteRefusal(kind, result.fail);
    finishSecurityChange(actor, result.ok ? 'done' : refused ? 'refused' : 'unknown');
    if (!owner()) return setGone(true);
    setStatus(null);
    if (result.ok) return onDone(result.data);
    const wait = result.fail.retryMs;
    if (typeof wait === 'number' && wait > 0) setRetryUntil(clockNow() + wait);
    if (refused) return setError(accountRefusalText(result.fail));
    setStep('idle');
    setManage(false);
    setSecret(null);
    setPassword('');
    setCode('');
  }

  const init = () =>
    run('init', () => mfaInit(password), (data) => {
      setPassword('');
      setSecret(data);
      setStep('scan');
    });
  const enable = (digits: string) =>
    run('enable', () => mfaEnable(digits), (data) => {
      setSecret(null);
      setCode('');
      setCodes(data.codes);
      setConfirmed({ record, enabled: true, left: 10 });
      setStep('codes');
      void refresh(null);
    });
  const factor = codeDigits(code, 12);
  const disable = () =>
    run('disable', () => mfaDisable(password, factor), () => {
      setPassword('');
      setCode('');
      setManage(false);
      setStep('idle');
      setConfirmed({ record, enabled: false, left: 0 });
      notice('Двухфакторная аутентификация выключена.', 'второй фактор');
      void refresh(null);
    });
  const regenerate = () =>
    run('regenerate', () => mfaRecovery(password, factor), (data) => {
      setPassword('');
      setCode('');
      setManage(false);
      setCodes(data.codes);
      setConfirmed({ record, enabled: true, left: 10 });
      setStep('codes');
      void refresh(null);
    });

  async function check() {
    const ok = await reread();
    if (owner()) setStatus(ok ? 'Сведения об аккаунте обновлены.' : 'Не удалось обновить сведения об аккаунте.');
  }

  function onPasswordKey(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (password !== '') void init();
  }

  if (!record) {
    return (
      <AccountRow title="Двухфакторная аутентификация" description={reading ? 'Проверяем состояние второго фактора…' : 'Сведения о втором факторе ещё не получены.'}>
        {!reading ? (
          <button type="button" className="acc-button" onClick={() => void check()}>
            Проверить состояние
          </button>
        ) : null}
      </AccountRow>
    );
  }

  const description = unknown
    ? 'Состояние защиты после изменения не подтверждено.'
    : enabled
      ? 'При входе понадобится код из приложения-аутентификатора — одного пароля мало.'
      : 'Одноразовый код из приложения на телефоне вдобавок к паролю. Даже если пароль утёк, войти без телефона не получится.';
  const manageReady = password !== '' && isSubmittableMfaCode(factor) && !busy;

  return (
    <AccountRow
      title="Двухфакторная аутентификация"
      description={description}
      search="двухфакторная"
      value={unknown ? 'Состояние не подтверждено' : enabled ? 'Защита включена' : 'Выключена'}
      actions={
        step === 'idle' ? (
          enabled ? (
            <button type="button" className="acc-button" disabled={unknown} onClick={() => setManage(!manage)}>
              {manage ? 'Свернуть' : 'Управление'}
            </button>
          ) : (
            <button type="button" className="acc-button primary" disabled={busy} onClick={() => setStep('password')}>
              Включить
            </button>
          )
        ) : null
      }
    >
      {enabled && !unknown ? (
        <div className="acc-meter">
          <span>Коды восстановления</span>
          <meter min={0} max={10} value={left} aria-label="Коды восстановления" />
          <span>{`${left} из 10`}</span>
          <p className="acc-hint">{codesLeftHint(left)}</p>
          <p className="acc-hint">Набор, выданный раньше, хранится по-старому. Перевыпустите — новые защищены лучше.</p>
        </div>
      ) : null}
      {unknown ? (
        <div className="acc-unknown" role="status">
          <p>{UNKNOWN_2FA}</p>
          <button type="button" className="acc-button" onClick={() => void check()}>
            Проверить состояние
          </button>
        </div>
      ) : null}
      {step === 'password' && !unknown ? (
        <div className="acc-form">
          <p>Для начала подтвердите, что это вы, — введите текущий пароль.</p>
          <label className="acc-field">
            <span>Текущий пароль</span>
            <input type="password" autoFocus autoComplete="current-password" value={password} onChange={(event) => setPassword(event.target.value)} onKeyDown={onPasswordKey} />
          </label>
          <div className="acc-actions">
            <button type="button" className="acc-button primary" disabled={password === '' || busy} onClick={() => void init()}>
              Продолжить
            </button>
            <button type="button" className="acc-button" onClick={() => (setStep('idle'), setPassword(''), setError(null))}>
              Отмена
            </button>
          </div>
        </div>
      ) : null}
      {step === 'scan' && secret && !unknown ? (
        <div className="acc-form">
          <p>Отсканируйте код приложением-аутентификатором (Google Authenticator, Authy) или введите ключ вручную, а затем — шесть цифр из приложения.</p>
          <QrPanel secret={secret.secret} uri={secret.uri} />
          <CodeCells label="Код из приложения-аутентификатора" value={code} onChange={setCode} onComplete={(digits) => void enable(digits)} autoFocus />
          <div className="acc-actions">
            <button type="button" className="acc-button primary" disabled={code.length !== 6 || busy} onClick={() => void enable(code)}>
              Включить
            </button>
            <button type="button" className="acc-button" onClick={() => (setStep('idle'), setSecret(null), setCode(''), setError(null))}>
              Отмена
            </button>
          </div>
        </div>
      ) : null}
      {step === 'codes' && codes ? (
        <RecoveryCodesCard
          codes={codes}
          current={owner}
          onDone={() => {
            setCodes(null);
            setStep('idle');
            void refresh(null);
          }}
        />
      ) : null}
      {manage && step === 'idle' && enabled && !unknown ? (
        <div className="acc-form">
          <p>Понадобятся пароль и шесть цифр из приложения-аутентификатора. Телефона нет — подойдёт код восстановления.</p>
          <label className="acc-field">
            <span>Пароль</span>
            <input type="password" autoComplete="current-password" value={password} onChange={(event) => setPassword(event.target.value)} />
          </label>
          <SecondFactorEntry value={code} onChange={setCode} />
          <div className="acc-actions">
            <button type="button" className="acc-button" disabled={!manageReady} onClick={() => void regenerate()}>
              Новые коды восстановления
            </button>
            <button type="button" className="acc-button danger" disabled={!manageReady} onClick={() => void disable()}>
              Выключить второй фактор
            </button>
          </div>
        </div>
      ) : null}
      <RowMessage text={error} />
      <RowMessage text={status ?? (unknown ? 'При необходимости проверьте состояние аккаунта.' : null)} tone="info" />
    </AccountRow>
  );
}
