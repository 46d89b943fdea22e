// The report window: the target, a reason and an optional comment; one send at a time, the form
// kept with the refusal's words, or the thanks once the service took it.
import { useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { Modal } from '../../../kit/Modal';
import { COMMENT_MAX, REASONS, reportFailureText, reportRequest, TITLES, type ReportTarget } from './reportTexts';
import './reports.css';

export interface ReportModalProps {
  target: ReportTarget;
  onClose: () => void;
}

export function ReportModal({ target, onClose }: ReportModalProps) {
  const [reason, setReason] = useState(REASONS[0].value);
  const [comment, setComment] = useState('');
  const [sending, setSending] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [sent, setSent] = useState(false);
  const send = async () => {
    if (sending) return;
    setSending(true);
    setFailure(null);
    const { path, body } = reportRequest(target, reason, comment);
    const outcome = await запрос(path, { method: 'POST', body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
    setSending(false);
    if (outcome.ok) setSent(true);
    else setFailure(reportFailureText(outcome));
  };
  if (sent) {
    return (
      <Modal
        title={TITLES[target.type]}
        onClose={onClose}
        footer={
          <button type="button" className="button primary" onClick={onClose}>
            Готово
          </button>
        }
      >
        <div className="report-done">
          <h4>Жалоба отправлена</h4>
          <p>Администратор проверит её и примет решение.</p>
        </div>
      </Modal>
    );
  }
  return (
    <Modal
      title={TITLES[target.type]}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="button secondary" disabled={sending} onClick={onClose}>
            Отмена
          </button>
          <button type="button" className="button danger" disabled={sending} onClick={() => void send()}>
            {sending ? 'Отправка…' : 'Отправить жалобу'}
          </button>
        </>
      }
    >
      <div className="report-target">
        <strong>{target.label}</strong>
        {target.preview ? <p>{target.preview}</p> : null}
      </div>
      <label className="report-field">
        <span>Причина</span>
        <select aria-label="Причина жалобы" value={reason} onChange={(event) => setReason(event.target.value)}>
          {REASONS.map((item) => (
            <option key={item.value} value={item.value}>
              {item.label}
            </option>
          ))}
        </select>
      </label>
      <label className="report-field">
        <span>
          Комментарий <small>необязательно</small>
        </span>
        <textarea value={comment} maxLength={COMMENT_MAX} rows={4} placeholder="Что именно нарушает правила?" onChange={(event) => setComment(event.target.value)} />
        <small className="report-count">
          {comment.length}/{COMMENT_MAX}
        </small>
      </label>
      {failure ? (
        <div className="report-failure" role="alert">
          <strong>Не удалось отправить жалобу</strong>
          <p>{failure}</p>
        </div>
      ) : null}
    </Modal>
  );
}
