import { useCallback, useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { isShellOrigin } from '../../services/api/serviceOrigins';
import { emailChangeResultText, человечноеОжидание } from '../../services/refusals/refusalTexts';
import { hasSavedAccounts } from '../../services/session/accounts';
import { isAppLoginTrip, requestAppLogin } from '../../services/session/appSignIn';
import { useSession } from '../../services/session/useSession';
import { CaptchaWidget, useCaptchaSiteKey } from './captcha';
import { FormFeedback, PasswordField, Field, identifierProblem, фокусНаНедостающее } from './forms';
import { Registration } from './Registration';
import { ResetRequest } from './ResetRequest';
import { SavedAccounts } from './SavedAccounts';
import { SecondFactor } from './SecondFactor';
import { SteamConsent } from './SteamConsent';
import { steamAddress } from './steamLink';
import { targetLead } from './targetLead';
import { LoginFrame } from './LoginFrame';
import { signIn, type SignInResult } from './signIn';

export { PASSWORD_REQUIREMENT, passwordProblem, PasswordField, FormFeedback, фокусНаНедостающее } from './forms';

type Screen = 'methods' | 'mail' | 'mfa' | 'register' | 'reset' | 'consent' | 'saved';

function queryNotice(): { text: string; tone: 'bad' | 'info' } | null {
  const query = new URLSearchParams(location.search);
  const email = query.get('email');
  const emailText = email ? emailChangeResultText(email) : null;
  if (emailText) return { text: emailText, tone: email === 'expired' ? 'bad' : 'info' };
  if (query.get('verified') === '1') {
    return { text: 'Почта подтверждена. Страница, где вы регистрировались, войдёт сама. Здесь войдите паролем.', tone: 'info' };
  }
  if (query.get('verify') === 'expired') {
    return { text: 'Ссылка подтверждения устарела или уже сработала. Войдите — если почта ещё не подтверждена, мы предложим выслать письмо заново.', tone: 'bad' };
  }
  if (query.has('banned')) return { text: 'Этот аккаунт заблокирован. Если считаете, что это ошибка, напишите нам.', tone: 'bad' };
  if (query.get('deleted') === '1') return { text: 'Этот аккаунт удалён. Войти под ним больше нельзя — можно создать новый.', tone: 'bad' };
  if (query.get('deleted') === 'pending') {
    return { text: 'Удаление аккаунта запрошено. Передумали? Просто войдите снова — вход отменит удаление.', tone: 'info' };
  }
  if (query.has('restored')) {
    return { text: 'Удаление аккаунта отменено — вход снял его. Ваши серверы, переписки и друзья на месте.', tone: 'info' };
  }
  return null;
}

function failureText(result: SignInResult): { title: string; detail: ReactNode } | null {
  switch (result.kind) {
    case 'ok':
    case 'mfa':
      return null;
    case 'verify':
      return { title: 'Почта ещё не подтверждена. Проверьте ящик и «Спам» — или', detail: 'выслать письмо заново' };
    case 'locked':
      return {
        title: 'Слишком много попыток',
        detail: result.waitMs > 0 ? `Можно снова через ${человечноеОжидание(result.waitMs)}.` : 'Попробуйте через несколько минут.',
      };
    case 'banned':
      return { title: 'Аккаунт заблокирован', detail: 'Если считаете, что это ошибка, напишите нам.' };
    case 'deleted':
      return { title: 'Этот аккаунт удалён', detail: 'Войти под ним больше нельзя — можно создать новый.' };
    case 'network':
      return { title: 'Нет связи с сервером', detail: 'Проверьте интернет и повторите вход.' };
    case 'busy':
    case 'server':
      return { title: 'Сервер не завершил вход', detail: 'Сбой на нашей стороне — повторите через минуту.' };
    case 'captcha':
      return { title: 'Проверка входа', detail: 'Проверка входа не завершилась. Повторите попытку.' };
    default:
      return { title: 'Неверный логин или пароль', detail: 'Проверьте раскладку клавиатуры и Caps Lock.' };
  }
}

function MailSignIn(props: { onMfa: (ticket: string, identifier: string) => void; onForgot: () => void; identifier: string }) {
  const [identifier, setIdentifier] = useState(props.identifier);
  const [password, setPassword] = useState('');
  const [errors, setErrors] = useState<{ identifier?: string | null; password?: string | null }>({});
  const [result, setResult] = useState<SignInResult | null>(null);
  const [busy, setBusy] = useState(false);
  const siteKey = useCaptchaSiteKey();
  const turnstile = useRef<string | null>(null);
  const form = useRef<HTMLFormElement>(null);
  const abort = useRef<AbortController | null>(null);

  useEffect(() => () => abort.current?.abort(), []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const next = {
      identifier: identifierProblem(identifier),
      password: password === '' ? 'Введите пароль.' : password.length > 200 ? 'Пароль — не больше 200 символов.' : null,
    };
    setErrors(next);
    if (next.identifier || next.password) {
      фокусНаНедостающее(form.current);
      return;
    }
    setBusy(true);
    setResult(null);
    abort.current = new AbortController();
    const body = { identifier: identifier.trim(), password, ...(isAppLoginTrip() ? { app: true as const } : {}) };
    const outcome = await signIn(body, abort.current.signal, turnstile.current);
    if (abort.current.signal.aborted) return;
    setBusy(false);
    if (outcome.kind === 'mfa') return props.onMfa(outcome.ticket, identifier.trim());
    if (outcome.kind === 'ok') return void useSession.getState().load({ fresh: true });
    setResult(outcome);
    if (outcome.kind === 'invalid') {
      setErrors({ identifier: ' ', password: ' ' });
      фокусНаНедостающее(form.current);
    }
  }

  const failure = result ? failureText(result) : null;
  return (
    <form ref={form} onSubmit={submit} noValidate>
      <Field label="Логин или почта" error={errors.identifier?.trim() || null}>
        {({ id, describedBy }) => (
          <input
            id={id}
            name="identifier"
            autoComplete="username"
            value={identifier}
            maxLength={200}
            aria-invalid={errors.identifier ? true : undefined}
            aria-describedby={describedBy}
            onChange={(event) => setIdentifier(event.target.value)}
          />
        )}
      </Field>
      <PasswordField
        label="Пароль"
        name="password"
        autoComplete="current-password"
        value={password}
        error={errors.password?.trim() || null}
        aria-invalid={errors.password ? true : undefined}
        onChange={(event) => setPassword(event.target.value)}
      />
      {siteKey ? <CaptchaWidget siteKey={siteKey} onToken={(token) => (turnstile.current = token)} /> : null}
      {failure ? <FormFeedback title={failure.title} detail={failure.detail} /> : null}
      <button type="submit" disabled={busy}>
        {busy ? 'Входим…' : 'Войти'}
      </button>
      <button type="button" className="link" onClick={props.onForgot}>
        Забыли пароль?
      </button>
    </form>
  );
}

function ShellWelcome() {
  return (
    <LoginFrame title="Войти в QUORIN" lead="Вход и регистрация открываются в отдельном окне.">
      <button type="button" className="primary" onClick={requestAppLogin}>
        Открыть окно входа
      </button>
      <p className="field-hint">Там же Steam, вход по почте и новый аккаунт.</p>
    </LoginFrame>
  );
}

function firstScreen(props: { notice?: string; initialTab?: 'signin' | 'register'; openForgot?: boolean }, notice: unknown): Screen {
  if (props.openForgot) return 'reset';
  const query = new URLSearchParams(location.search);
  if (query.has('consent')) return 'consent';
  if (props.initialTab === 'register') return 'register';
  if (hasSavedAccounts() && (isShellOrigin() || (!notice && !query.has('add') && !isAppLoginTrip()))) return 'saved';
  return 'methods';
}

/** Leaves the consent step: the query loses `consent`, the screen goes back to the methods. */
function withoutConsent(): void {
  const url = new URL(location.href);
  url.searchParams.delete('consent');
  history.replaceState(history.state, '', url.pathname + url.search + url.hash);
}

export function Login(props: { notice?: string; initialTab?: 'signin' | 'register'; openForgot?: boolean }) {
  const notice = props.notice ? { text: props.notice, tone: 'info' as const } : queryNotice();
  const [screen, setScreen] = useState<Screen>(() => firstScreen(props, notice));
  const [ticket, setTicket] = useState<{ ticket: string; identifier: string } | null>(null);
  const [identifier, setIdentifier] = useState('');
  const toMethods = useCallback(() => setScreen('methods'), []);
  const leaveConsent = useCallback(() => {
    withoutConsent();
    setScreen('methods');
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return;
      if (screen === 'mail' || screen === 'register' || screen === 'reset') setScreen('methods');
      else if (screen === 'methods' && hasSavedAccounts() && !isShellOrigin()) setScreen('saved');
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [screen]);

  if (isShellOrigin()) {
    return screen === 'saved' ? <SavedAccounts onAdd={requestAppLogin} onEmpty={toMethods} /> : <ShellWelcome />;
  }
  if (screen === 'consent') return <SteamConsent onLeave={leaveConsent} />;
  if (screen === 'saved') return <SavedAccounts onAdd={toMethods} onEmpty={toMethods} />;

  const noticeBox = notice ? <FormFeedback title={notice.text} tone={notice.tone} /> : null;
  if (screen === 'mfa' && ticket) {
    return (
      <LoginFrame title="Подтвердите вход" lead="Логин или почта и пароль от QUORIN.">
        <SecondFactor
          ticket={ticket.ticket}
          onBack={() => {
            setIdentifier(ticket.identifier);
            setScreen('mail');
          }}
        />
      </LoginFrame>
    );
  }
  if (screen === 'mail') {
    return (
      <LoginFrame title="Вход по почте" lead="Логин или почта и пароль от QUORIN.">
        {noticeBox}
        <MailSignIn
          identifier={identifier}
          onForgot={() => setScreen('reset')}
          onMfa={(next, who) => {
            setTicket({ ticket: next, identifier: who });
            setScreen('mfa');
          }}
        />
        <div className="login-links">
          <button type="button" className="link" onClick={() => setScreen('methods')}>
            Другие способы входа
          </button>
        </div>
      </LoginFrame>
    );
  }
  if (screen === 'register') return <Registration onBack={() => setScreen('methods')} />;
  if (screen === 'reset') return <ResetRequest onBack={() => setScreen('mail')} />;
  return (
    <LoginFrame title="Войти в QUORIN" lead={targetLead('signin')}>
      {noticeBox}
      <div className="login-links">
        <a className="primary" href={steamAddress(location.search, isAppLoginTrip())}>
          Войти через Steam
        </a>
        <button type="button" onClick={() => setScreen('mail')}>
          Войти по почте
        </button>
      </div>
      <p className="login-links">
        Нет аккаунта?
        <button type="button" className="link" onClick={() => setScreen('register')}>
          Создать аккаунт
        </button>
      </p>
      {hasSavedAccounts() ? (
        <div className="login-links">
          <button type="button" className="link" onClick={() => setScreen('saved')}>
            ← Назад к сохранённым учётным записям
          </button>
        </div>
      ) : null}
    </LoginFrame>
  );
}

export default Login;
