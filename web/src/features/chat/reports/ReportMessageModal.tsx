// A report about a message: its author as the label and its text, without markup, as the preview.
import { attachmentLabel } from '../../../shared/wire/chat';
import { строкаПревью, type Message } from '../../../store';
import { ReportModal } from './ReportModal';

const PREVIEW_MAX = 160;

export function messagePreview(message: Pick<Message, 'content' | 'attachments' | 'gif' | 'sticker'>): string {
  const text = строкаПревью(message.content, {}, PREVIEW_MAX);
  if (text) return text;
  if (message.attachments.length > 0) return attachmentLabel(message.attachments);
  if (message.gif) return 'GIF';
  return message.sticker ? 'Стикер' : '';
}

export function ReportMessageModal({ message, onClose }: { message: Message; onClose: () => void }) {
  return <ReportModal target={{ type: 'message', id: message.id, label: message.authorName, preview: messagePreview(message) }} onClose={onClose} />;
}
