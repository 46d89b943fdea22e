// "События": the address the service delivers to (https on port 443, refused here before sending),
// its test call and switching off, and the signing secret shown once when issued.
import { useState, type FormEvent } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { eventsResultSchema, eventTestSchema } from '../../../shared/wire/bots';
import { botErrorText, botPath, botPortalData } from '../../chat';
import type { TabProps } from './AppView';
import { CopyField } from './CopyField';
import { EVENT_TEST_TEXTS, eventsSavedText, eventsUrlAccepted } from './portalRules';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';

export function EventsTab({ app, onSaved }: TabProps) {
  const [url, setUrl] = useState(app.eventsUrl ?? '');
  const [secret, setSecret] = useState<string | null>(null);
  const [test, setTest] = useState<keyof typeof EVENT_TEST_TEXTS | null>(null);
  const action = usePortalAction();
  const locked = action.busy || action.uncertain || app.disabled;
  const events = `${botPath(app.id)}/events`;
  const save = (event: FormEvent) => {
    event.preventDefault();
    if (!eventsUrlAccepted(url)) return action.setError(botErrorText('bot_events_url_refused'));
    action.run(async (signal, isCurrent) => {
      const answer = await botPortalData(eventsResultSchema, events, 'PUT', { url: url.trim() }, signal);
      if (!isCurrent()) return;
      onSaved({ ...app, eventsUrl: answer.url, eventsVersion: answer.version, eventsSecretSet: true });
      if (answer.secret) setSecret(answer.secret);
      return eventsSavedText(answer.installations);
    });
  };
  const sendTest = () =>
    action.run(async (signal, isCurrent) => {
      const answer = await botPortalData(eventTestSchema, `${events}/test`, 'POST', {}, signal);
      if (isCurrent()) setTest(answer.outcome);
    });
  const switchOff = async () => {
    const sure = await ConfirmDialog({ title: 'Отключить события?', message: 'Бот перестанет получать команды, нажатия и сообщения на всех серверах. Неотправленные вызовы будут отменены.', confirmLabel: 'Отключить', danger: true });
    if (!sure) return;
    action.run(async (signal, isCurrent) => {
      const answer = await botPortalData(eventsResultSchema, events, 'DELETE', {}, signal);
      if (!isCurrent()) return;
      setUrl('');
      setSecret(null);
      setTest(null);
      onSaved({ ...app, eventsUrl: null, eventsVersion: answer.version, eventsSecretSet: false });
      return 'События отключены: бот больше не получает вызовов.';
    });
  };
  const rotateSecret = async () => {
    const sure = await ConfirmDialog({
      title: 'Сменить секрет подписи?',
      message: 'Вызовы сразу начнут подписываться новым секретом. Пока программа бота не получит его, она будет отклонять вызовы. События в пути сбрасываются, переотправки нет.',
      confirmLabel: 'Сменить',
      danger: true,
    });
    if (!sure) return;
    action.run(async (signal, isCurrent) => {
      const answer = await botPortalData(eventsResultSchema, `${events}/secret/rotate`, 'POST', {}, signal);
      if (!isCurrent()) return;
      setSecret(answer.secret);
      onSaved({ ...app, eventsVersion: answer.version, eventsSecretSet: true });
      return 'Новый секрет действует сразу. Старым подписям больше не верьте.';
    });
  };
  return (
    <div className="dev-tab-body">
      <section className="dev-box dev-section">
        <h4>Адрес событий</h4>
        <p className="dev-hint">Публичный HTTPS-адрес на порту 443. Ответьте на проверочный ping кодом 2xx и верните data.challenge в заголовке X-QUORIN-Webhook-Challenge.</p>
        <form className="dev-url-row" onSubmit={save}>
          <input
            className="dev-input"
            type="url"
            aria-label="Адрес событий"
            placeholder="https://bot.example.ru/quorin/events"
            spellCheck={false}
            value={url}
            disabled={locked}
            onChange={(event) => {
              setUrl(event.target.value);
              setTest(null);
            }}
          />
          <button type="submit" className="dev-button primary" disabled={locked || url.trim() === ''}>
            {url.trim() === app.eventsUrl ? 'Подтвердить адрес' : 'Сохранить'}
          </button>
        </form>
        {app.eventsUrl ? (
          <div className="dev-actions">
            <button type="button" className="dev-button" disabled={locked} onClick={sendTest}>
              Отправить пробный вызов
            </button>
            <button type="button" className="dev-button danger" disabled={locked} onClick={() => void switchOff()}>
              Отключить
            </button>
          </div>
        ) : null}
        {test ? (
          <p className="dev-test" data-ok={test === 'acknowledged' || undefined} role="status">
            <span aria-hidden="true">{test === 'acknowledged' ? '✓ ' : '✕ '}</span>
            {EVENT_TEST_TEXTS[test]}
          </p>
        ) : null}
        <p className="dev-hint">Смена адреса, секрета или токена: события в пути сбрасываются, переотправки нет.</p>
      </section>
      <section className="dev-box dev-section">
        <h4>Секрет подписи</h4>
        <p className="dev-hint">
          Каждый вызов подписан: заголовок x-quorin-signature = v1=HMAC-SHA256(секрет, «время.номер.тело») в hex; время — x-quorin-timestamp, номер — x-quorin-event-id. Отклоняйте вызовы старше 5 минут.
        </p>
        {secret ? (
          <div className="dev-fresh">
            <p className="dev-warn">Секрет показан один раз. Сохраните его в настройках программы бота.</p>
            <CopyField label="Секрет подписи" value={secret} secret />
            <button type="button" className="dev-button" onClick={() => setSecret(null)}>
              Я сохранил секрет
            </button>
          </div>
        ) : (
          <p>{app.eventsSecretSet ? 'Секрет задан. Показать его снова нельзя — только сменить.' : 'Секрет появится, когда вы сохраните адрес.'}</p>
        )}
        {app.eventsSecretSet ? (
          <button type="button" className="dev-button" disabled={locked} onClick={() => void rotateSecret()}>
            Сменить секрет
          </button>
        ) : null}
      </section>
      <StatusBar error={action.error} loading={action.busy ? 'Отправляем…' : null} />
    </div>
  );
}
