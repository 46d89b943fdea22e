// The server's own short address: take, change or drop it, with the format and reserved-word check
// made before sending and the service's refusal shown under the field.
import { useId, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { inviteAddress } from '../../../shared/inviteAddress';
import { JOIN_LIMITS } from '../../../shared/limits';
import { vanityRefusal } from '../../../shared/wire/guilds';
import { Section } from '../../settings';
import { readJoinView, type JoinAdminView } from './joinEditor';

const DAY_MONTH = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long' });

export function VanitySection({ guildId, view, disabled, onView }: { guildId: string; view: JoinAdminView; disabled: boolean; onView: (view: JoinAdminView) => void }) {
  const held = view.vanity;
  const [text, setText] = useState(held?.code ?? '');
  const [sending, setSending] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const hintId = useId();
  const prefix = inviteAddress('');
  if (!view.vanityAllowed && !held) {
    return (
      <Section title="Своя ссылка">
        <p className="set-hint" data-настройка="Своя ссылка" data-поиск="короткая ссылка, vanity, свой адрес">
          Короткая ссылка вида {prefix}имя открывается с третьего уровня буста сервера.
        </p>
      </Section>
    );
  }
  const code = text.trim().toLowerCase();
  const fault = code === '' ? null : vanityRefusal(code);
  const shownError = fault ? текстКодаОтказа({ error: fault }) : refusal;
  const off = disabled || sending;
  const send = async (init: RequestInit) => {
    setSending(true);
    setRefusal(null);
    try {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/vanity`, init);
      const answer = outcome.ok ? readJoinView(await outcome.json()) : null;
      if (answer) {
        onView(answer);
        setText(answer.vanity?.code ?? '');
      } else setRefusal(outcome.ok ? текстНеЗагрузилось(outcome) : (текстКодаОтказа(outcome.отказ) ?? текстНеЗагрузилось(outcome)));
    } catch {
      setRefusal(текстНеЗагрузилось({ status: 0, отказ: null, ждатьМс: 0 }));
    } finally {
      setSending(false);
    }
  };
  return (
    <Section title="Своя ссылка">
      <p className="set-hint">От 3 до 25 знаков: строчные латинские буквы, цифры и дефис. Работает как бессрочное приглашение — бан, пауза и защита от набега действуют и на неё.</p>
      <div className="acc-row acc-vanity" data-настройка="Своя ссылка" data-поиск="короткая ссылка, vanity, свой адрес">
        <span className="acc-prefix">{prefix}</span>
        <input
          className="acc-input"
          aria-label="Своя ссылка"
          value={text}
          maxLength={JOIN_LIMITS.vanityMax}
          readOnly={!!held && !view.vanityAllowed}
          disabled={off}
          aria-invalid={shownError ? true : undefined}
          aria-describedby={hintId}
          onChange={(event) => {
            setText(event.target.value.toLowerCase());
            setRefusal(null);
          }}
        />
        <button type="button" className="gs-button" disabled={off || code === '' || !!fault || code === held?.code || !view.vanityAllowed} onClick={() => void send({ method: 'PUT', body: JSON.stringify({ code }), headers: { 'content-type': 'application/json' } })}>
          {held ? 'Сменить' : 'Занять'}
        </button>
        {held ? (
          <button type="button" className="gs-button" disabled={off} onClick={() => void send({ method: 'DELETE' })}>
            Снять
          </button>
        ) : null}
      </div>
      <p id={hintId} className={shownError ? 'gs-error' : 'sr-only'} role={shownError ? 'alert' : undefined}>
        {shownError}
      </p>
      {held ? (
        <p className="set-hint">
          По ней вошли: {held.uses}.{held.lapsesAt ? ` Буст ниже третьего уровня — ссылка освободится ${DAY_MONTH.format(new Date(held.lapsesAt))}, если уровень не вернётся.` : ''}
        </p>
      ) : null}
    </Section>
  );
}
