// "Новое обращение": category, subject and text (kept as drafts), sent once.
import { useState } from 'react';
import { Modal } from '../../kit/Modal';
import { текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import * as store from '../../store';
import { runSupportChange } from './supportActions';
import { SessionChanged, useSessionCurrent } from './SessionScope';
import { UNKNOWN_TEXT, useSupportOperation } from './supportOperation';
import { CATEGORIES, CATEGORY_LABELS, type Category } from './supportWire';

const SUBJECT_KEY = 'support:new:subject';
const MESSAGE_KEY = 'support:new:message';
const MESSAGE_MAX = 2000;

export function NewTicketDialog({ category: preset, onClose, onCreated }: { category: Category; onClose: () => void; onCreated: (id: string) => void }) {
  const [category, setCategory] = useState<Category>(preset);
  const subject = store.useApp((state) => state.drafts[SUBJECT_KEY] ?? '');
  const message = store.useApp((state) => state.drafts[MESSAGE_KEY] ?? '');
  const operation = useSupportOperation((state) => state.operation);
  const [error, setError] = useState<string | null>(null);
  const current = useSessionCurrent();
  const sending = operation?.kind === 'create' && operation.state === 'pending';
  const ready = subject.trim().length >= 3 && message.trim().length >= 3 && operation === null;

  const send = async () => {
    if (!ready) return;
    const sent = { subject: subject.trim(), message: message.trim() };
    const result = await runSupportChange('create', null, '/api/support/tickets', { category, ...sent });
    if (result.вид === 'занято') return;
    if (result.вид === 'неизвестно') return setError(UNKNOWN_TEXT);
    if (result.вид === 'отказ') {
      const { outcome } = result;
      return setError(
        outcome.отказ?.error === 'too many open tickets' ? 'Можно держать не больше трёх открытых обращений.' : outcome.status === 429 ? текстОтказаПоЧастоте(outcome.отказ) : 'Не удалось создать обращение.',
      );
    }
    store.setDraft(SUBJECT_KEY, (current) => (current.trim() === sent.subject ? '' : current));
    store.setDraft(MESSAGE_KEY, (current) => (current.trim() === sent.message ? '' : current));
    onCreated((result.body as { id: string }).id);
  };

  if (!current) {
    return (
      <Modal title="Новое обращение" onClose={onClose}>
        <SessionChanged />
      </Modal>
    );
  }
  return (
    <Modal title="Новое обращение" onClose={onClose}>
      <div className="support-form">
        <label className="support-field">
          <span>Тема вопроса</span>
          <select value={category} onChange={(event) => setCategory(event.target.value as Category)}>
            {CATEGORIES.map((value) => (
              <option key={value} value={value}>
                {CATEGORY_LABELS[value]}
              </option>
            ))}
          </select>
        </label>
        <label className="support-field">
          <span>Короткий заголовок</span>
          <input value={subject} maxLength={100} placeholder="Например: не работает микрофон" onChange={(event) => store.setDraft(SUBJECT_KEY, event.target.value)} />
        </label>
        <label className="support-field">
          <span>Что произошло</span>
          <textarea value={message} maxLength={MESSAGE_MAX} placeholder="Опишите шаги и что ожидали увидеть. Пароли и коды присылать не нужно." onChange={(event) => store.setDraft(MESSAGE_KEY, event.target.value)} />
          <span className="support-muted">
            {message.length}/{MESSAGE_MAX}
          </span>
        </label>
        {error ? (
          <p className="support-error" role="alert">
            {error}
          </p>
        ) : null}
        <button type="button" className="support-button primary" disabled={!ready} onClick={() => void send()}>
          {sending ? 'Создаём…' : 'Отправить в поддержку'}
        </button>
      </div>
    </Modal>
  );
}
