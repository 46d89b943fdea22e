// What the user does to a message already in a feed: repeat a failed one, forward, edit, delete,
// vote in or close its poll.
import { newUuid } from '../../shared/uuid';
import { МЕСТНЫЙ_НОМЕР } from './feedRules';
import { gatewayConnection, sendFrame } from '../core/connection';
import type { Message } from '../core/types';
import { setChat } from './setChat';
import { emptyRestored } from './outboxStorage';
import { send, sendAndWait, type SendResult } from './outboxSend';
import { sendEdit } from './queuedEdits';

export function retrySend(row: Message): void {
  if (!row.id.startsWith(МЕСТНЫЙ_НОМЕР)) return;
  const nonce = row.id.slice(МЕСТНЫЙ_НОМЕР.length);
  const poll = row.poll
    ? {
        question: row.poll.question,
        options: row.poll.options.map((option) => option.text),
        multi: row.poll.multi,
        minutes: row.poll.closesAt ? Math.max(1, Math.round((Date.parse(row.poll.closesAt) - Date.now()) / 60_000)) : 0,
      }
    : null;
  emptyRestored(row.channelId);
  // A frame of this row still waiting in the offline queue would go out beside the retry.
  gatewayConnection()?.отозвать((frame) => frame.t === 'msg:send' && (frame.d as { nonce?: unknown } | undefined)?.nonce === nonce);
  // A sticker record without its picture (deleted since) is not sent again.
  const sticker = row.sticker && typeof (row.sticker as { url?: unknown }).url === 'string' ? (row.sticker as Record<string, unknown>) : null;
  send({
    content: row.content,
    attachments: row.attachments,
    replyTo: row.replyTo as Message | null,
    mentions: row.mentions,
    poll,
    channelId: row.channelId,
    nonce,
    sticker,
    gif: row.gif as Record<string, unknown> | null,
  });
}

export function forwardMessage(message: Message, channelId: string, comment?: string, given?: string): Promise<SendResult> {
  const nonce = given ?? newUuid();
  const body: Record<string, unknown> & { nonce: string } = {
    channelId,
    content: message.content,
    attachments: message.attachments ?? [],
    forwardedFromId: message.id,
    nonce,
  };
  if (message.sticker && 'id' in message.sticker) body.stickerId = message.sticker.id;
  if (message.gif) body.gif = message.gif;
  const note = comment?.trim();
  if (note) body.comment = note;
  if (given !== undefined) body.retry = true;
  return sendAndWait(body);
}

/** Sends an edit; false when it neither left nor waits in the connection's queue, so nothing would carry it. */
export function editMessage(id: string, content: string, attachments?: Record<string, unknown>[]): boolean {
  return sendEdit(attachments ? { id, content, attachments } : { id, content });
}

export function deleteMessage(id: string): boolean {
  return sendFrame({ t: 'msg:delete', d: { id } });
}

export function deleteMessagesBulk(channelId: string, ids: readonly string[]): boolean {
  const distinct = [...new Set(ids)].slice(0, 100);
  if (distinct.length === 0) return false;
  return sendFrame({ t: 'msg:bulk-delete', d: { channelId, ids: distinct } });
}

export function votePoll(messageId: string, options: number[]): boolean {
  const chosen = [...new Set(options)].sort((a, b) => a - b);
  setChat((state) => {
    const messages = { ...state.messages };
    for (const [channelId, feed] of Object.entries(messages)) {
      const voted = feed.find((message) => message.id === messageId && message.poll);
      if (!voted) continue;
      const poll = voted.poll!;
      const before = new Set(poll.mine ?? []);
      const after = new Set(chosen);
      const total = poll.total + (before.size === 0 && after.size > 0 ? 1 : 0) - (before.size > 0 && after.size === 0 ? 1 : 0);
      const next = {
        ...poll,
        mine: chosen,
        total,
        options: poll.options.map((option, index) => ({
          ...option,
          votes: option.votes + (after.has(index) && !before.has(index) ? 1 : 0) - (before.has(index) && !after.has(index) ? 1 : 0),
        })),
      };
      messages[channelId] = feed.update((message) => (message === voted ? { ...message, poll: next } : message));
    }
    return { messages };
  });
  return sendFrame({ t: 'poll:vote', d: { messageId, options: chosen } });
}

export function closePoll(messageId: string): boolean {
  return sendFrame({ t: 'poll:close', d: { messageId } });
}
