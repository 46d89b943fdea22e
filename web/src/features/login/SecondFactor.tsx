import { useRef, useState, type FormEvent } from 'react';
import { z } from 'zod';
import { useSession } from '../../services/session/useSession';
import { isSubmittableMfaCode } from '../../shared/accountRules';
import { postJson } from './challenge';
import { FormFeedback } from './forms';

const RESTART = 'Начните вход заново с пароля — логин мы сохранили.';
const answerSchema = z.union([
  z.object({ ok: z.literal(true) }),
  z.object({ ok: z.literal(false), fail: z.object({ error: z.string() }) }),
]);

function spentText(error: string): { title: string; detail: string } {
  switch (error) {
    case 'bad code':
      return { title: 'Код не подошёл', detail: `Каждая попытка одноразовая, так безопаснее. ${RESTART}` };
    case 'too many attempts':
      return { title: 'Вход приостановлен', detail: 'Слишком много попыток. Затем войдите с пароля.' };
    case 'ticket expired':
      return { title: 'Время на код вышло', detail: RESTART };
    case 'network':
      return { title: 'Нет связи с сервером', detail: `Проверьте интернет. ${RESTART}` };
    default:
      return { title: 'Вход не завершён', detail: `Код не принят. ${RESTART}` };
  }
}

/** The second factor: one ticket, one check; any failure spends it. */
export function SecondFactor({ ticket, onBack }: { ticket: string; onBack: () => void }) {
  const [mode, setMode] = useState<'приложение' | 'восстановление'>('приложение');
  const [code, setCode] = useState('');
  const [checking, setChecking] = useState(false);
  const [spent, setSpent] = useState<{ title: string; detail: string } | null>(null);
  const running = useRef(false);

  async function check(digits: string) {
    if (running.current || spent || !isSubmittableMfaCode(digits)) return;
    running.current = true;
    setChecking(true);
    const outcome = await postJson('/auth/local/login/mfa', { ticket, code: digits });
    const parsed = answerSchema.safeParse(outcome.ok ? await outcome.json() : null);
    running.current = false;
    setChecking(false);
    if (parsed.success && parsed.data.ok) return void useSession.getState().load({ fresh: true });
    const error = outcome.status === 0 ? 'network' : parsed.success && !parsed.data.ok ? parsed.data.fail.error : 'other';
    setSpent(spentText(error));
  }

  function onSubmit(event: FormEvent) {
    event.preventDefault();
    void check(code);
  }

  if (spent) {
    return (
      <>
        <FormFeedback title={spent.title} detail={spent.detail} />
        <button type="button" className="primary" onClick={onBack}>
          Ввести пароль заново
        </button>
      </>
    );
  }
  const app = mode === 'приложение';
  return (
    <form onSubmit={onSubmit} noValidate>
      <p>
        {app
          ? 'Откройте приложение-аутентификатор и введите шесть цифр.'
          : 'Код восстановления из двенадцати цифр — с распечатки или из сохранённого файла. Каждый код срабатывает один раз.'}
      </p>
      <input
        name="code"
        inputMode="numeric"
        autoComplete="one-time-code"
        aria-label={app ? 'Код из приложения' : 'Код восстановления'}
        maxLength={app ? 6 : 14}
        value={code}
        onKeyDown={(event) => {
          if (event.key === 'Escape' && code === '') onBack();
        }}
        onChange={(event) => {
          const digits = event.target.value.replace(/\D/g, '').slice(0, app ? 6 : 12);
          setCode(digits);
          if (app && digits.length === 6) void check(digits);
        }}
      />
      {checking ? <p role="status">Проверяем код…</p> : null}
      {!app ? (
        <button type="submit" disabled={checking}>
          Подтвердить
        </button>
      ) : null}
      <p className="login-links">
        {app ? 'Нет телефона?' : 'Телефон под рукой?'}
        <button type="button" className="link" onClick={() => setMode(app ? 'восстановление' : 'приложение')}>
          {app ? 'Ввести код восстановления' : 'Ввести код из приложения'}
        </button>
      </p>
      <button type="button" className="link" onClick={onBack}>
        Назад к паролю
      </button>
    </form>
  );
}
