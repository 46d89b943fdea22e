// The login-name row: the change form, its operation id and expected version, and the unknown
// outcome that blocks a second change until a check or a fence settles it.
import { useEffect, useState } from 'react';
import { notice } from '../../../../kit/notice';
import { codeDigits, isSubmittableMfaCode, usernameSchema } from '../../../../shared/accountRules';
import type { UsernameChange } from '../../../../shared/wire/account';
import { markUsernameInFlight, setUsernameOperation, useUsernameOperation, type UsernameOperation } from '../../../../store/session';
import { accountRefusalText } from './accountRefusalText';
import type { AccountView } from './accountData';
import { AccountRow, RowMessage } from './AccountRow';
import { clockNow } from './clock';
import { SecondFactorEntry } from './SecondFactorEntry';
import { CHECK_SPACING_MS, classifyChange, classifyCheck, classifyFence, NEEDS_REFRESH, REFUSALS, usernameRequest, type ChangeOutcome } from './usernameChange';

export const UNKNOWN_TEXT = 'Сервер мог сохранить новый логин, но ответ не подтверждён. Проверьте результат перед новой сменой.';
const PENDING = REFUSALS.get('username pending')!;
const REFRESH_TEXT = 'Данные аккаунта изменились. Обновите их перед новой сменой.';
const MAX_LOCAL_COOLDOWN_MS = 1440 * 60_000;
const RERENDER_WITHIN_MS = 86_460_000;

const refusalText = (error: string, retryMs: number) => REFUSALS.get(error) ?? accountRefusalText({ error, retryMs });
const when = (ms: number) =>
  new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' }).format(new Date(ms)).replace(' в ', ', ');

interface Props {
  view: AccountView;
  policy: UsernameChange | null;
  actor: string;
  owner: () => boolean;
  mfaEnabled: boolean;
  emailVerified: boolean;
}

export function UsernameRow({ view, policy, actor, owner, mfaEnabled, emailVerified }: Props) {
  const { operation, inFlight } = useUsernameOperation();
  const mine = operation?.actor === actor ? operation : null;
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const [message, setMessage] = useState<string | null>(null);
  const [refresh, setRefresh] = useState<string | null>(null);
  const [localCooldown, setLocalCooldown] = useState<{ version: number; until: number } | null>(null);
  const [, setTick] = useState(0);

  const username = view.record?.username ?? null;
  const cooldownEnd = Math.max(
    policy?.nextAllowedAt ? Date.parse(policy.nextAllowedAt) : 0,
    localCooldown && localCooldown.version === policy?.version ? localCooldown.until : 0,
  );
  const cooling = cooldownEnd > clockNow();
  useEffect(() => {
    const left = cooldownEnd - clockNow();
    if (left <= 0 || left > RERENDER_WITHIN_MS) return;
    const timer = setTimeout(() => setTick((tick) => tick + 1), left);
    return () => clearTimeout(timer);
  }, [cooldownEnd]);

  function settle(outcome: ChangeOutcome, sent: UsernameOperation) {
    if (outcome.kind === 'unknown') return setUsernameOperation({ ...sent, state: 'unknown' });
    setUsernameOperation(null);
    if (outcome.kind === 'acknowledged') {
      view.acknowledge(outcome.username, outcome.policy);
      setOpen(false);
      setName('');
      setMessage(null);
      notice(`Логин изменён: ${outcome.username}. Пароль остался прежним.`, 'логин');
    } else if (outcome.kind === 'cancelled') {
      setMessage(null);
      notice('Запрет подтверждён. Обновляем данные аккаунта.', 'логин');
    } else {
      const text = refusalText(outcome.error, outcome.retryMs);
      if (outcome.error === 'username cooldown' && outcome.retryMs > 0) {
        setLocalCooldown({ version: sent.expectedVersion, until: clockNow() + Math.min(outcome.retryMs, MAX_LOCAL_COOLDOWN_MS) });
      }
      if (NEEDS_REFRESH.has(outcome.error)) setRefresh(text);
      else setMessage(text);
      if (!NEEDS_REFRESH.has(outcome.error)) return;
    }
    void view.reread();
  }

  const target = name.trim().toLowerCase();
  const canSave =
    policy?.available === true &&
    !cooling &&
    refresh === null &&
    usernameSchema.safeParse(target).success &&
    target !== username &&
    password !== '' &&
    (!mfaEnabled || isSubmittableMfaCode(codeDigits(code, 12)));

  async function submit() {
    if (inFlight || mine?.state === 'unknown') return setMessage(PENDING);
    if (!policy?.available || !usernameSchema.safeParse(target).success) return setMessage(REFUSALS.get('invalid username change')!);
    let sent: UsernameOperation;
    try {
      sent = { actor, current: username, target, previous: username, expectedVersion: policy.version, operationId: crypto.randomUUID(), state: 'pending', lastReadAt: 0 };
    } catch {
      return setMessage('Не удалось начать смену логина. Обновите настройки и повторите попытку.');
    }
    const digits = codeDigits(code, 12);
    const body = { username: target, current: password, ...(digits ? { code: digits } : {}), operationId: sent.operationId, expectedVersion: sent.expectedVersion };
    setUsernameOperation(sent, true);
    setPassword('');
    setCode('');
    setMessage(null);
    const answer = await usernameRequest('/api/account/username', body);
    if (!owner()) return markUsernameInFlight(false);
    settle(classifyChange(answer, sent, policy), sent);
  }

  async function settleUnknown(how: 'check' | 'fence') {
    if (!mine) return;
    if (inFlight || clockNow() - mine.lastReadAt < CHECK_SPACING_MS) return setMessage(PENDING);
    const sent = { ...mine, lastReadAt: clockNow() };
    setUsernameOperation(sent, true);
    setMessage(null);
    const answer =
      how === 'check'
        ? await usernameRequest('/api/account', null)
        : await usernameRequest('/api/account/username/resolve', { operationId: sent.operationId, expectedVersion: sent.expectedVersion });
    if (!owner()) return markUsernameInFlight(false);
    const outcome = how === 'check' || !policy ? classifyCheck(answer, sent) : classifyFence(answer, sent, policy);
    if (outcome.kind === 'unknown') return setUsernameOperation(sent, false);
    settle(outcome, sent);
  }

  const description = !policy
    ? 'На этом сервере смена логина пока недоступна.'
    : !emailVerified
      ? 'Подтвердите почту, чтобы менять логин.'
      : 'Логин для входа. Имя и оформление профиля не изменятся.';

  return (
    <AccountRow
      title="Имя пользователя"
      description={description}
      value={username ?? '—'}
      actions={
        policy?.available && !open && !mine ? (
          <button type="button" className="acc-button" onClick={() => setOpen(true)}>
            Изменить
          </button>
        ) : null
      }
    >
      {mine?.state === 'unknown' ? (
        <div className="acc-unknown" role="status">
          <p>{UNKNOWN_TEXT}</p>
          <button type="button" className="acc-button" onClick={() => void settleUnknown('check')}>
            Проверить результат
          </button>
          {policy ? (
            <>
              <p className="acc-hint">
                Если ответ не пришёл, можно запретить позднюю смену логина. Запрет может затронуть и другие незавершённые смены на ваших устройствах. Уже сохранённый логин не
                отменяется — сервер проверит результат.
              </p>
              <button type="button" className="acc-button danger" onClick={() => void settleUnknown('fence')}>
                Запретить позднюю смену
              </button>
            </>
          ) : null}
        </div>
      ) : null}
      {refresh !== null ? (
        <div className="acc-unknown">
          <p>{refresh || REFRESH_TEXT}</p>
          <button
            type="button"
            className="acc-button"
            onClick={() => {
              void view.reread().then((ok) => ok && setRefresh(null));
            }}
          >
            Обновить данные
          </button>
        </div>
      ) : null}
      {open && policy ? (
        <form
          className="acc-form"
          aria-label="Смена имени пользователя"
          onSubmit={(event) => {
            event.preventDefault();
            if (canSave) void submit();
          }}
        >
          <h4>Смена имени пользователя</h4>
          <label className="acc-field">
            <span>Новый логин</span>
            <input value={name} maxLength={32} autoCapitalize="off" spellCheck={false} autoComplete="username" onChange={(event) => setName(event.target.value)} />
          </label>
          <label className="acc-field">
            <span>Текущий пароль</span>
            <input type="password" value={password} maxLength={200} autoComplete="current-password" onChange={(event) => setPassword(event.target.value)} />
          </label>
          {mfaEnabled ? <SecondFactorEntry value={code} onChange={setCode} /> : null}
          <p className="acc-hint">3–32 символа: латинские буквы, цифры и _. Начните с буквы. Регистр при входе не важен.</p>
          <p className="acc-hint">
            {`Менять логин можно раз в ${policy.cooldownHours} часа. Прежний логин нельзя использовать повторно ${policy.reservedDays} дней. Входить нужно будет по новому; пароль и данные сохранятся.`}
          </p>
          {cooling ? <p className="acc-hint">{`Следующая смена: ${when(cooldownEnd)}.`}</p> : null}
          <div className="acc-actions">
            <button type="submit" className="acc-button primary" disabled={!canSave}>
              Сохранить логин
            </button>
            <button
              type="button"
              className="acc-button"
              onClick={() => {
                setOpen(false);
                setName('');
                setPassword('');
                setCode('');
                setMessage(null);
              }}
            >
              Отмена
            </button>
          </div>
        </form>
      ) : null}
      <RowMessage text={message} />
    </AccountRow>
  );
}
