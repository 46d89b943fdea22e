// "Новое приложение": one name; the answer must carry a valid application and its token, and a
// token whose id part is not the application's makes the answer unreadable.
import { useState, type FormEvent } from 'react';
import { Modal } from '../../../kit/Modal';
import { createdApplicationSchema, type BotApplication } from '../../../shared/wire/bots';
import { botError, botPortalData } from '../../chat';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';

export function CreateAppDialog({ onClose, onCreated, onUncertain }: { onClose: () => void; onCreated: (app: BotApplication, token: string) => void; onUncertain: () => void }) {
  const [name, setName] = useState('');
  const action = usePortalAction();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '') return;
    action.run(async (signal, isCurrent) => {
      try {
        const answer = await botPortalData(createdApplicationSchema, '/api/bot-platform/apps', 'POST', { name: name.trim(), description: '', icon: null }, signal);
        if (!answer.token.startsWith(`qrnbot_${answer.application.id}_`)) throw botError('bot_invalid_response', true);
        if (isCurrent()) onCreated(answer.application, answer.token);
      } catch (failure) {
        if ((failure as { uncertain?: boolean }).uncertain) onUncertain();
        throw failure;
      }
    });
  };
  const footer = (
    <>
      <button type="button" className="dev-button" onClick={onClose}>
        Отмена
      </button>
      <button type="submit" form="dev-create" className="dev-button primary" disabled={name.trim() === '' || action.busy || action.uncertain}>
        Создать
      </button>
    </>
  );
  return (
    <Modal title="Новое приложение" подпись="Имя увидят все: в списке участников, в ленте и в каталоге." onClose={onClose} footer={footer}>
      <form id="dev-create" className="dev-form" onSubmit={submit}>
        <label className="dev-field">
          <span className="dev-label">Название</span>
          <input className="dev-input" required maxLength={64} value={name} onChange={(event) => setName(event.target.value)} />
        </label>
        <p className="dev-hint">Бот создаётся публичным: добавить его по ссылке сможет любой владелец сервера. Это можно выключить в разделе «Бот».</p>
        <StatusBar error={action.error} />
      </form>
    </Modal>
  );
}
