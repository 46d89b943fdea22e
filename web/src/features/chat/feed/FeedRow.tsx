// What one message's place in the feed shows: the unread and day dividers above it, then the message,
// or a folded line for a blocked or ignored author until it is asked for.
import { MessageRow, type MessageRowProps } from '../rows/MessageRow';
import { RowBoundary } from '../rows/RowBoundary';

interface FeedRowProps extends MessageRowProps {
  collapsed: false | 'блок' | 'игнор';
  onReveal: () => void;
}

export function FeedRow({ collapsed, onReveal, ...row }: FeedRowProps) {
  const { message, record } = row;
  return (
    <>
      {record.firstUnread ? (
        <div className="feed-divider feed-divider-unread" role="separator">
          <span>Новые сообщения</span>
        </div>
      ) : null}
      {!record.sameDay ? (
        <div className="feed-divider feed-divider-day" role="separator">
          <span>{record.dayLabel}</span>
        </div>
      ) : null}
      {collapsed ? (
        <button type="button" className="msg-collapsed" onClick={onReveal}>
          {collapsed === 'блок' ? 'Сообщение заблокированного пользователя' : 'Сообщение игнорируемого пользователя'} <span>показать</span>
        </button>
      ) : (
        <RowBoundary message={message}>
          <MessageRow {...row} />
        </RowBoundary>
      )}
    </>
  );
}
