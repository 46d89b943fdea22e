import { targetLead } from './targetLead';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { api } from '../../services/api/apiClient';
import { человечноеОжидание, ждатьМс } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { displayNameSchema, emailSchema, usernameSchema } from '../../shared/accountRules';
import { LEGAL_VERSION } from '../../shared/limits';
import { CaptchaWidget, useCaptchaSiteKey } from './captcha';
import { withChallenge, type ChallengeResult } from './challenge';
import { Field, FormFeedback, PASSWORD_REQUIREMENT, PasswordField, passwordProblem, фокусНаНедостающее } from './forms';
import { LoginFrame } from './LoginFrame';
import { isAppLoginTrip } from '../../services/session/appSignIn';

const RESEND_COOLDOWN_S = 60;
const POLL_MS = 4000;

type Kind = 'locked' | 'busy' | 'server' | 'captcha' | 'taken' | 'disposable-email' | 'invalid' | 'network';

function kindOf(result: ChallengeResult): Kind | 'ok' {
  if ('failure' in result) return result.failure === 'network' ? 'network' : 'captcha';
  const { outcome } = result;
  if (outcome.ok) return 'ok';
  if (outcome.status === 429) return 'locked';
  if (outcome.status === 503) return 'busy';
  if (outcome.status >= 500) return 'server';
  if (outcome.отказ?.error === 'captcha') return 'captcha';
  if (outcome.status === 409) return 'taken';
  if (outcome.отказ?.error === 'disposable-email') return 'disposable-email';
  return 'invalid';
}

function kindText(kind: Kind, waitMs: number, withWidget: boolean): string {
  switch (kind) {
    case 'taken':
      return 'Этот логин недоступен. Выберите другой логин.';
    case 'disposable-email':
      return 'Временная почта не подойдёт — нужен адрес, к которому у вас есть доступ';
    case 'locked':
      return waitMs > 0 ? `Слишком много попыток. Повторите через ${человечноеОжидание(waitMs)}.` : 'Слишком много попыток. Попробуйте зарегистрироваться позже.';
    case 'captcha':
      return withWidget
        ? 'Проверка безопасности не завершилась. Пройдите проверку на странице и повторите попытку.'
        : 'Проверка безопасности не завершилась. Повторите попытку; если ошибка повторится, обновите страницу.';
    case 'network':
      return 'Не удалось получить ответ. Проверьте связь и почту — регистрация могла завершиться.';
    case 'busy':
    case 'server':
      return 'Сервис регистрации временно недоступен. Попробуйте позже — менять заполненные поля не нужно.';
    default:
      return 'Не удалось завершить регистрацию. Проверьте связь и поля, затем повторите попытку.';
  }
}

function CheckMail({ email }: { email: string }) {
  const [left, setLeft] = useState(RESEND_COOLDOWN_S);
  const [resent, setResent] = useState(false);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    const tick = setInterval(() => setLeft((value) => Math.max(0, value - 1)), 1000);
    const poll = setInterval(() => {
      if (document.visibilityState === 'hidden') return;
      api('/auth/me', {})
        .then((response) => {
          if (response.ok) void useSession.getState().load({ fresh: true });
        })
        .catch(() => undefined);
    }, POLL_MS);
    return () => {
      clearInterval(tick);
      clearInterval(poll);
    };
  }, []);
  async function resend() {
    const result = await withChallenge('/auth/local/resend-verify', { identifier: email }, undefined, null);
    const ok = 'outcome' in result && result.outcome.ok;
    setFailed(!ok);
    if (ok) {
      setResent(true);
      setLeft(RESEND_COOLDOWN_S);
    }
  }
  const label = left > 0
    ? `${resent ? 'Отправили ещё раз. ' : ''}Повторить можно через ${left} с`
    : 'Письма нет даже в «Спаме»? Отправим ещё одно';
  return (
    <LoginFrame title="Проверьте почту" lead={email}>
      <p>Откройте её — эта страница войдёт сама.</p>
      <p className="field-hint">Загляните и в «Спам» — иногда оно там.</p>
      {failed ? <FormFeedback title="Запрос не ушёл" detail="Проверьте связь и нажмите ещё раз." /> : null}
      <button type="button" disabled={left > 0} onClick={() => void resend()}>
        {left > 0 ? label : 'Отправить письмо снова'}
      </button>
      {left === 0 ? <p className="field-hint">{label}</p> : null}
    </LoginFrame>
  );
}

export function Registration({ onBack }: { onBack: () => void }) {
  const [mailMode, setMailMode] = useState(false);
  const [fields, setFields] = useState({ username: '', displayName: '', email: '', password: '', website: '' });
  const [consent, setConsent] = useState(false);
  const [errors, setErrors] = useState<Record<string, string | null>>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [registered, setRegistered] = useState<string | null>(null);
  const siteKey = useCaptchaSiteKey();
  const turnstile = useRef<string | null>(null);
  const form = useRef<HTMLFormElement>(null);
  const abort = useRef<AbortController | null>(null);
  useEffect(() => () => abort.current?.abort(), []);

  if (registered) return <CheckMail email={registered} />;
  if (!mailMode) {
    return (
      <LoginFrame title="Создать аккаунт" lead={targetLead('register')}>
        <div className="login-links">
          <a className="primary" href={isAppLoginTrip() ? '/auth/steam?app=1' : '/auth/steam'}>
            Продолжить через Steam
          </a>
          <button type="button" onClick={() => setMailMode(true)}>
            Регистрация по почте
          </button>
        </div>
        <p className="field-hint">Ник и аватар возьмём из профиля Steam — пароль не понадобится.</p>
        <button type="button" className="link" onClick={onBack}>
          Уже есть аккаунт? Войти
        </button>
      </LoginFrame>
    );
  }

  const set = (name: keyof typeof fields) => (event: { target: { value: string } }) =>
    setFields((current) => ({ ...current, [name]: name === 'username' ? event.target.value.toLowerCase() : event.target.value }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const found = {
      username: usernameSchema.safeParse(fields.username).success ? null : '3–32: a–z, 0–9, _. Сначала a–z.',
      displayName: displayNameSchema.safeParse(fields.displayName).success ? null : 'Имя: 1–32 видимых символа.',
      email: emailSchema.safeParse(fields.email.trim()).success ? null : 'Введите почту полностью, например name@mail.ru.',
      password: passwordProblem(fields.password),
    };
    setErrors(found);
    if (Object.values(found).some(Boolean) || !consent) {
      фокусНаНедостающее(form.current);
      return;
    }
    setBusy(true);
    setFailure(null);
    abort.current = new AbortController();
    try {
      const result = await withChallenge(
        '/auth/local/register',
        {
          username: fields.username,
          displayName: fields.displayName,
          email: fields.email.trim(),
          password: fields.password,
          website: fields.website,
          ...(isAppLoginTrip() ? { app: true } : {}),
          acceptedTerms: true,
          legalVersion: LEGAL_VERSION,
        },
        abort.current.signal,
        turnstile.current,
      );
      if (abort.current.signal.aborted) return;
      const kind = kindOf(result);
      if (kind === 'ok') {
        setRegistered(fields.email.trim());
        return;
      }
      const waitMs = 'outcome' in result ? ждатьМс(result.outcome.отказ) || result.outcome.ждатьМс : 0;
      setFailure(kindText(kind, waitMs, siteKey !== null));
    } catch {
      setFailure('Не удалось получить ответ. Проверьте почту перед повторной попыткой.');
    } finally {
      setBusy(false);
    }
  }

  return (
    <LoginFrame title="Регистрация по почте" lead="Логин, имя и пароль — письмо с подтверждением придёт сразу.">
      <form ref={form} onSubmit={submit} noValidate>
        <Field label="Логин" error={errors.username} hint="3–32: a–z, 0–9, _. Сначала a–z.">
          {({ id, describedBy }) => <input id={id} value={fields.username} autoComplete="username" aria-invalid={errors.username ? true : undefined} aria-describedby={describedBy} onChange={set('username')} />}
        </Field>
        <Field label="Отображаемое имя" error={errors.displayName}>
          {({ id, describedBy }) => <input id={id} value={fields.displayName} aria-invalid={errors.displayName ? true : undefined} aria-describedby={describedBy} onChange={set('displayName')} />}
        </Field>
        <Field label="Почта" error={errors.email}>
          {({ id, describedBy }) => <input id={id} type="email" value={fields.email} autoComplete="email" aria-invalid={errors.email ? true : undefined} aria-describedby={describedBy} onChange={set('email')} />}
        </Field>
        <PasswordField label="Пароль" value={fields.password} autoComplete="new-password" error={errors.password} hint={PASSWORD_REQUIREMENT} onChange={set('password')} />
        <input type="text" name="website" value={fields.website} onChange={set('website')} tabIndex={-1} autoComplete="off" hidden aria-hidden="true" />
        <label className="consent">
          <input type="checkbox" required checked={consent} onChange={(event) => setConsent(event.target.checked)} />
          <span>
            Я принимаю <a href="/terms">Пользовательское соглашение</a> и даю согласие на обработку персональных данных на условиях{' '}
            <a href="/privacy">Политики конфиденциальности</a>.
          </span>
        </label>
        {siteKey ? <CaptchaWidget siteKey={siteKey} onToken={(token) => (turnstile.current = token)} /> : null}
        {failure ? <FormFeedback title={failure} /> : null}
        <button type="submit" disabled={busy}>
          Создать аккаунт
        </button>
        <button type="button" className="link" onClick={() => setMailMode(false)}>
          Назад
        </button>
      </form>
    </LoginFrame>
  );
}
