// The bars that float over the feed: new messages above, old messages on screen, history loading.
import { ArrowDown, ArrowUp } from '@phosphor-icons/react';
import type { UnreadBarText } from './unreadBar';

export function UnreadBar({ text, onJump, onMarkRead }: { text: UnreadBarText; onJump: () => void; onMarkRead: () => void }) {
  return (
    <div className="feed-bar feed-bar-unread" role="region" aria-label="Новые сообщения">
      <button type="button" className="feed-bar-jump" aria-label={`${text.long} — к первому непрочитанному`} onClick={onJump}>
        <span className="feed-bar-long">{text.long}</span>
        <span className="feed-bar-short">{text.short}</span>
        <ArrowUp size={14} aria-hidden="true" />
      </button>
      <button type="button" className="feed-bar-read" onClick={onMarkRead}>
        <span className="feed-bar-long">Пометить как прочитанное</span>
        <span className="feed-bar-short">Прочитано</span>
      </button>
    </div>
  );
}

export type OldBarKind = 'к-последним' | 'к-непрочитанным';

export function OldMessagesBar({ kind, busy, onLatest, onUnread }: { kind: OldBarKind; busy: boolean; onLatest: () => void; onUnread: () => void }) {
  const unread = kind === 'к-непрочитанным';
  return (
    <div className="feed-bar feed-bar-old" role="region" aria-label="Старые сообщения" aria-busy={busy || undefined}>
      <span className="feed-bar-text">
        <span className="feed-bar-long">{unread ? 'Вы просматриваете старые сообщения — есть непрочитанные' : 'Вы просматриваете старые сообщения'}</span>
        <span className="feed-bar-short">{unread ? 'Ниже есть непрочитанные' : 'Вы просматриваете старые сообщения'}</span>
      </span>
      {unread ? (
        <button type="button" className="feed-bar-action" onClick={onUnread}>
          К непрочитанным <ArrowDown size={14} aria-hidden="true" />
        </button>
      ) : (
        <button type="button" className="feed-bar-action" aria-label="Перейти к последним сообщениям" onClick={onLatest}>
          <span className="feed-bar-long">Перейти к последним сообщениям</span>
          <span className="feed-bar-short">К последним</span>
          <ArrowDown size={14} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}

export function HistoryLine() {
  return (
    <div className="feed-history-line" role="status">
      Загружаем историю…
    </div>
  );
}
