// The message as the delete confirmation shows it, with the tip about Shift.
import { Avatar } from '../../kit/Avatar';
import type { Message } from '../../store';
import { timeLabelOf } from '../feed/rowRecords';
import { MessageContent } from './MessageContent';

export function DeletePreview({ message, authorName }: { message: Message; authorName: string }) {
  return (
    <div className="delete-preview">
      <div className="msg delete-preview-msg">
        <Avatar name={authorName} seed={message.authorId} src={message.authorAvatar ?? null} size={32} />
        <div>
          <p className="msg-head">
            <strong>{authorName}</strong> <time dateTime={message.createdAt}>{timeLabelOf(message.createdAt)}</time>
          </p>
          <MessageContent text={message.content} />
          {message.edited ? <span className="msg-edited">(изм.)</span> : null}
        </div>
      </div>
      <p className="delete-preview-tip">
        <strong>Подсказка:</strong> Чтобы полностью обойти это подтверждение, удерживайте Shift при нажатии на корзину «Удалить».
      </p>
    </div>
  );
}
