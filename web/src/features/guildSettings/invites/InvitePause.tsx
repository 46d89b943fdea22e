// Whether people may enter by links, and the pause of every link at once with its term.
import { useState } from 'react';
import { SelectBox } from '../../../kit/SelectBox';
import { invitePauseView } from '../../../shared/invitePauseView';
import type { GuildDetail } from '../../../shared/wire/guilds';
import * as store from '../../../store';
import { PAUSE_TERMS } from './inviteRows';

const TERM_OPTIONS = PAUSE_TERMS.map((term) => ({ value: String(term.seconds), label: term.label }));
const UNCONFIRMED = 'Не удалось подтвердить изменение. Проверьте текущее состояние входа.';

export function InvitePause({ guild, toast }: { guild: GuildDetail; toast: (key: string, text: string) => void }) {
  const [seconds, setSeconds] = useState<number>(PAUSE_TERMS[0].seconds);
  const [sending, setSending] = useState(false);
  const view = invitePauseView(guild);

  const send = async (value: number) => {
    if (sending) return;
    setSending(true);
    const expected = { invitesPaused: guild.invitesPaused === true, invitesPausedUntil: guild.invitesPausedUntil ?? null };
    const done = await store.updateInvitePause(guild.id, value, expected).catch(() => false);
    setSending(false);
    if (!done) toast('inv-pause', UNCONFIRMED);
  };

  return (
    <section className={`inv-access${view.paused ? ' paused' : ''}`} aria-label="Вход по приглашениям">
      <div className="inv-access-text">
        <strong>{view.paused ? 'Приглашения приостановлены' : 'Вход по приглашениям открыт'}</strong>
        <p>
          {view.paused
            ? 'Новые участники пока не войдут. Ссылки сохранены, участники остаются на сервере.'
            : 'Люди могут вступать по действующим ссылкам. При необходимости можно остановить вход по всем ссылкам сразу.'}
        </p>
        {view.description && <p className="inv-access-when">{view.description}</p>}
      </div>
      <div className="inv-access-controls">
        <div className="inv-select" data-настройка="Срок паузы приглашений">
          <span className="inv-caption">Срок паузы</span>
          <SelectBox label="Срок паузы" value={String(seconds)} options={TERM_OPTIONS} disabled={sending} onChange={(value) => setSeconds(Number(value))} />
        </div>
        <button
          type="button"
          className={view.paused ? 'inv-button' : 'inv-button danger'}
          disabled={sending}
          onClick={() => void send(view.paused ? 0 : seconds)}
          data-настройка="Вход по приглашениям"
          data-поиск="закрыть вход, приостановить приглашения, пауза, набег"
        >
          {sending ? 'Меняем…' : view.paused ? 'Возобновить' : 'Приостановить'}
        </button>
        {view.paused && (
          <button type="button" className="inv-button" disabled={sending} onClick={() => void send(seconds)}>
            Изменить срок
          </button>
        )}
      </div>
    </section>
  );
}
