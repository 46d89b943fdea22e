// What a reply quote shows for a message without text.
import { attachmentWord } from '../../../shared/attachments';

export function replyFallback(reply: Record<string, unknown>): string {
  if (reply.gif) return 'GIF';
  const kind = reply.attachmentKind;
  if (kind === 'image' || kind === 'video' || kind === 'audio' || kind === 'file') return attachmentWord(kind, reply.voice === true);
  if (reply.sticker !== undefined) return reply.sticker ? `Стикер «${String(reply.sticker)}»` : 'Стикер удалён';
  return 'Нажмите, чтобы увидеть вложение';
}
