// A bot's controls that act: buttons press, a select sends the chosen option, a form opens its
// fields and sends them. One call at a time per message; a refusal is said under the controls.
import { useState, type FormEvent } from 'react';
import type { z } from 'zod';
import type { botComponentInput } from '../../../shared/wire/bots';
import { BotPortalError, botErrorText } from './botPlatform';
import { pressControl, type ControlSource } from './pressControl';
import '../cards/cards.css';

type BotComponent = z.infer<typeof botComponentInput>;
type FormComponent = Extract<BotComponent, { type: 'form' }>;

function BotForm({ component, busy, onSend, onCancel }: { component: FormComponent; busy: boolean; onSend: (values: Record<string, string>) => void; onCancel: () => void }) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const data = new FormData(event.currentTarget);
    onSend(Object.fromEntries(component.fields.map((field) => [field.id, String(data.get(field.id) ?? '')])));
  };
  return (
    <form className="bot-form" aria-label={component.label} onSubmit={submit}>
      {component.fields.map((field) => (
        <label key={field.id}>
          <span>{field.label}</span>
          <input name={field.id} required={field.required} maxLength={field.maxLength} autoComplete="off" />
        </label>
      ))}
      <div className="bot-form-buttons">
        <button type="button" className="button" onClick={onCancel}>
          Отмена
        </button>
        <button type="submit" className="button primary" disabled={busy}>
          Отправить
        </button>
      </div>
    </form>
  );
}

export function BotControls({ source, components }: { source: ControlSource; components: readonly BotComponent[] }) {
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState<string | null>(null);
  const run = (component: BotComponent, values: Record<string, string> = {}) => {
    if (busy) return;
    setBusy(component.id);
    setError(null);
    pressControl(source, component, values)
      .then(() => setFormOpen(null))
      .catch((failure: unknown) => setError(failure instanceof BotPortalError ? failure.text : botErrorText('bot_interaction_unknown')))
      .finally(() => setBusy(null));
  };
  if (components.length === 0) return null;
  const form = components.find((component): component is FormComponent => component.type === 'form' && component.id === formOpen);
  return (
    <div className="bot-controls-live" aria-busy={busy ? true : undefined}>
      <div className="bot-controls">
        {components.map((component) =>
          component.type === 'select' ? (
            <select key={component.id} className="bot-control bot-select" aria-label={component.label} value="" disabled={busy !== null} onChange={(event) => run(component, { value: event.target.value })}>
              <option value="" disabled>
                {component.label}
              </option>
              {component.options.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          ) : (
            <button
              key={component.id}
              type="button"
              className="bot-control"
              data-style={component.type === 'button' ? component.style : 'secondary'}
              data-busy={busy === component.id ? '' : undefined}
              aria-expanded={component.type === 'form' ? formOpen === component.id : undefined}
              disabled={(component.type === 'button' && component.disabled) || busy !== null}
              onClick={() => (component.type === 'form' ? setFormOpen((open) => (open === component.id ? null : component.id)) : run(component))}
            >
              {component.label}
            </button>
          ),
        )}
      </div>
      {form ? <BotForm component={form} busy={busy !== null} onSend={(values) => run(form, values)} onCancel={() => setFormOpen(null)} /> : null}
      {error ? (
        <p className="bot-controls-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}
