// One application: who asked and when, their answers, the decision, and for a pending one "Написать",
// "Отклонить…" with an optional reason, and "Одобрить".
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import type { JoinRequestRow } from '../../../shared/wire/guildJoin';
import { requestAge } from './requestAge';
import type { Decision } from './requestList';

const REASON_MAX = 300;

interface Props {
  row: JoinRequestRow;
  now: number;
  deciding: Decision | undefined;
  refusal: string | undefined;
  onWrite: () => void;
  onDecide: (decision: Decision, reason?: string) => void;
}

const answerText = (answer: JoinRequestRow['answers'][number]['answer']) => {
  const text = Array.isArray(answer) ? answer.join(', ') : answer.trim();
  return text === '' ? '—' : text;
};

export function RequestRow({ row, now, deciding, refusal, onWrite, onDecide }: Props) {
  const [rejecting, setRejecting] = useState(false);
  const [reason, setReason] = useState('');
  const busy = deciding !== undefined;
  return (
    <article className="jr-row" data-request={row.id} aria-label={row.name}>
      <header className="jr-head">
        <Avatar name={row.name} seed={row.userId} src={row.avatar} size={36} />
        <span className="jr-who">
          <strong>{row.name}</strong>
          <span className="jr-when">
            {row.accountCreatedAt ? `Аккаунт создан ${requestAge(row.accountCreatedAt, now)}` : 'Возраст аккаунта неизвестен'} · заявка подана {requestAge(row.createdAt, now)}
          </span>
        </span>
      </header>
      {row.answers.length > 0 ? (
        <dl className="jr-answers">
          {row.answers.map((item, index) => (
            <div key={index}>
              <dt>{item.prompt}</dt>
              <dd>{answerText(item.answer)}</dd>
            </div>
          ))}
        </dl>
      ) : (
        <p className="jr-note">Вопросов не было — человек принял правила и подал заявку.</p>
      )}
      {row.status !== 'pending' && row.decidedAt && (
        <p className="jr-note">
          {row.status === 'approved' ? 'Одобрил' : 'Отклонил'}
          {row.decidedBy ? ` ${row.decidedBy}` : ''} · {requestAge(row.decidedAt, now)}
        </p>
      )}
      {row.status === 'rejected' && row.reason && <p className="jr-note">Причина отказа: {row.reason}</p>}
      {row.status === 'pending' && (
        <>
          {rejecting && (
            <label className="jr-reason">
              <span>Причина отказа · необязательно</span>
              <textarea maxLength={REASON_MAX} placeholder="Её увидит заявитель" value={reason} disabled={busy} onChange={(event) => setReason(event.target.value)} />
            </label>
          )}
          <div className="jr-actions">
            <button type="button" className="jr-button" onClick={onWrite}>
              Написать
            </button>
            {rejecting ? (
              <>
                <button type="button" className="jr-button" disabled={busy} onClick={() => setRejecting(false)}>
                  Отмена
                </button>
                <button type="button" className="jr-button danger" disabled={busy} onClick={() => onDecide('reject', reason)}>
                  Отклонить
                </button>
              </>
            ) : (
              <>
                <button type="button" className="jr-button danger" disabled={busy} onClick={() => setRejecting(true)}>
                  Отклонить…
                </button>
                <button type="button" className="jr-button primary" disabled={busy} onClick={() => onDecide('approve')}>
                  Одобрить
                </button>
              </>
            )}
          </div>
        </>
      )}
      {refusal && (
        <p className="jr-refusal" role="alert">
          {refusal}
        </p>
      )}
    </article>
  );
}
