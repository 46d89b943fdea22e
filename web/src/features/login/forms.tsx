import { useId, useState, type InputHTMLAttributes, type ReactNode } from 'react';
import { ДЛИНА_ПАРОЛЯ } from '../../shared/limits';

export const PASSWORD_REQUIREMENT = `От ${ДЛИНА_ПАРОЛЯ.от} до ${ДЛИНА_ПАРОЛЯ.до} символов. Цифры и спецсимволы необязательны.`;

export function passwordProblem(password: string): string | null {
  if (password.length < ДЛИНА_ПАРОЛЯ.от) return `Не меньше ${ДЛИНА_ПАРОЛЯ.от} символов.`;
  if (password.length > ДЛИНА_ПАРОЛЯ.до) return `Не больше ${ДЛИНА_ПАРОЛЯ.до} символов.`;
  return null;
}

/** Focuses the first invalid field, or the first unticked consent box, on the next turn. */
export function фокусНаНедостающее(form: HTMLFormElement | null): void {
  setTimeout(() => {
    const target = form?.querySelector<HTMLElement>('[aria-invalid="true"], input[type="checkbox"][required]:not(:checked)');
    target?.focus();
  }, 0);
}

export function FormFeedback({ title, detail, tone = 'bad' }: { title: string; detail?: ReactNode; tone?: 'bad' | 'info' }) {
  return (
    <div className={`form-feedback ${tone}`} role={tone === 'bad' ? 'alert' : 'status'}>
      <strong>{title}</strong>
      {detail ? <span>{detail}</span> : null}
    </div>
  );
}

export function Field(props: {
  label: string;
  error?: string | null;
  hint?: string;
  children: (ids: { id: string; describedBy?: string }) => ReactNode;
}) {
  const id = useId();
  const noteId = `${id}-note`;
  const note = props.error ?? props.hint;
  return (
    <div className="field">
      <label htmlFor={id}>{props.label}</label>
      {props.children({ id, describedBy: note ? noteId : undefined })}
      {note ? (
        <span id={noteId} className={props.error ? 'field-error' : 'field-hint'}>
          {note}
        </span>
      ) : null}
    </div>
  );
}

export function PasswordField(
  props: { label: string; error?: string | null; hint?: string } & InputHTMLAttributes<HTMLInputElement>,
) {
  const { label, error, hint, ...input } = props;
  const [shown, setShown] = useState(false);
  const [capsLock, setCapsLock] = useState(false);
  return (
    <Field label={label} error={error ?? (capsLock ? 'Включён Caps Lock' : null)} hint={hint}>
      {({ id, describedBy }) => (
        <span className="password-row">
          <input
            {...input}
            id={id}
            type={shown ? 'text' : 'password'}
            aria-invalid={error ? true : undefined}
            aria-describedby={describedBy}
            onKeyUp={(event) => setCapsLock(event.getModifierState?.('CapsLock') ?? false)}
          />
          <button type="button" onClick={() => setShown((value) => !value)}>
            {shown ? 'Скрыть пароль' : 'Показать пароль'}
          </button>
        </span>
      )}
    </Field>
  );
}

export function identifierProblem(value: string): string | null {
  const trimmed = value.trim();
  if (trimmed.length < 3) return 'Логин или почта: от 3 символов.';
  if (trimmed.length > 200) return 'Логин или почта — не больше 200 символов.';
  if (trimmed.includes('@') && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(trimmed)) return 'Введите почту полностью, например name@mail.ru.';
  return null;
}
