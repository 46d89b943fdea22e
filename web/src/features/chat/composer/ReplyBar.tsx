// The bar above the field while answering a message: whom, a snippet, the ping toggle and cancel.
import { ArrowBendUpLeft, X } from '@phosphor-icons/react';
import { Avatar } from '../../../kit/Avatar';
import { attachmentListPreview, attachmentWord } from '../../../shared/attachments';
import type { Message } from '../../../store';
import { строкаПревью } from '../../../store/chat';
import type { ReplyTarget } from '../composerTargets';

function snippetOf(target: ReplyTarget, live: Message | undefined): string {
  const content = live?.content ?? target.content;
  if (content.trim() !== '') return строкаПревью(content, {}, 200);
  if (target.gif) return 'GIF';
  const preview = live ? attachmentListPreview(live.attachments) : null;
  if (preview) return attachmentWord(preview.attachmentKind, preview.voice);
  if (target.sticker !== undefined) return target.sticker !== '' ? `стикер «${target.sticker}»` : 'стикер';
  return '';
}

interface ReplyBarProps {
  target: ReplyTarget;
  /** The feed's copy of the message: the snippet follows its edits. */
  live: Message | undefined;
  selfId: string | null;
  ping: boolean;
  onTogglePing: () => void;
  onCancel: () => void;
}

export function ReplyBar({ target, live, selfId, ping, onTogglePing, onCancel }: ReplyBarProps) {
  const name = target.authorName;
  const other = target.authorId !== selfId;
  return (
    <div className="reply-bar">
      <ArrowBendUpLeft size={16} aria-hidden="true" />
      <Avatar name={name} src={target.authorAvatar} seed={target.authorId} size={20} />
      <span className="reply-bar-who">
        Ответ <b>{name}</b>
      </span>
      <span className="reply-bar-snippet">{snippetOf(target, live)}</span>
      {other ? (
        <button
          type="button"
          className="reply-bar-ping"
          aria-pressed={ping}
          title={ping ? `${name} получит уведомление — нажмите, чтобы не звать` : `${name} не получит уведомление — нажмите, чтобы позвать`}
          onClick={onTogglePing}
        >
          @ {ping ? 'вкл' : 'выкл'}
        </button>
      ) : null}
      <button type="button" className="reply-bar-close" aria-label="Отменить ответ" onClick={onCancel}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
