// The thread panel on the right, in its plain form.
import { ChatCenteredDots, X } from '@phosphor-icons/react';
import * as store from '../store';
import { ScreenPlaceholder } from './ScreenPlaceholder';

export function ThreadPanel() {
  const id = store.useApp((state) => state.веткаСправа);
  const thread = store.useApp((state) => (id ? state.threads[id] : undefined));
  return (
    <aside className="thread-panel" aria-label="Ветка">
      <header className="thread-head">
        <ChatCenteredDots size={20} aria-hidden="true" />
        <h2>{thread?.name ?? 'Ветка'}</h2>
        <button type="button" className="icon-button" aria-label="Закрыть ветку" onClick={() => store.closeThread()}>
          <X size={18} />
        </button>
      </header>
      <ScreenPlaceholder icon={<ChatCenteredDots size={36} />} title="Ветка открыта">
        Сообщения ветки появятся здесь.
      </ScreenPlaceholder>
    </aside>
  );
}

export const ThreadDialogs = () => null;
export const CreateThreadPanel = () => null;
