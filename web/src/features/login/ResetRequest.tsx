import { useEffect, useRef, useState, type FormEvent } from 'react';
import { FormFeedback, Field, identifierProblem } from './forms';
import { withChallenge } from './challenge';
import { LoginFrame } from './LoginFrame';

export function ResetRequest({ onBack }: { onBack: () => void }) {
  const [identifier, setIdentifier] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [state, setState] = useState<'form' | 'busy' | 'sent' | 'failed'>('form');
  const abort = useRef<AbortController | null>(null);
  useEffect(() => () => abort.current?.abort(), []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (state === 'busy') return;
    const found = identifierProblem(identifier);
    setProblem(found);
    if (found) return;
    setState('busy');
    abort.current = new AbortController();
    const result = await withChallenge('/auth/local/reset-request', { identifier: identifier.trim() }, abort.current.signal, null);
    if (abort.current.signal.aborted) return;
    setState('outcome' in result && result.outcome.ok ? 'sent' : 'failed');
  }

  if (state === 'sent') {
    return (
      <LoginFrame title="Ссылка ушла" lead="Проверьте почту">
        <p>Если аккаунт есть — мы отправили ссылку для сброса пароля.</p>
        <button type="button" onClick={onBack}>
          Назад ко входу
        </button>
      </LoginFrame>
    );
  }
  return (
    <LoginFrame title="Забыли пароль?" lead="Укажите логин или почту — пришлём ссылку для сброса">
      <form onSubmit={submit} noValidate>
        <Field label="Логин или почта" error={problem}>
          {({ id, describedBy }) => (
            <input id={id} value={identifier} aria-invalid={problem ? true : undefined} aria-describedby={describedBy} onChange={(event) => setIdentifier(event.target.value)} />
          )}
        </Field>
        {state === 'failed' ? <FormFeedback title="Не получилось отправить письмо" detail="Проверьте связь и попробуйте снова." /> : null}
        <button type="submit" disabled={state === 'busy'}>
          Отправить ссылку для сброса
        </button>
        <button type="button" className="link" onClick={onBack}>
          Назад ко входу
        </button>
      </form>
    </LoginFrame>
  );
}
