// The message as the forwarding window's footer shows it: one line of what it is and its first
// picture. A picture that does not open is dropped and the line says so, so the footer never holds
// an empty box.
import { useState } from 'react';
import { attachmentWord, видВложения, обложкаВложения } from '../../../shared/attachments';
import { countWithWord } from '../../../shared/text';
import { вложенияСписком } from '../../../shared/wire/chat';
import { кадрСтикера, стикерЖив } from '../../../shared/wire/bots';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const TEXT_MAX = 300;

interface Picture {
  url: string;
  /** The word of the attachment the picture belongs to; none for a sticker or a GIF. */
  word?: string;
  spoiler?: boolean;
}

/** The first image or video poster, else the sticker, else the GIF's still. */
function pictureOf(message: Message): Picture | null {
  for (const attachment of вложенияСписком(message.attachments)) {
    const kind = видВложения(attachment);
    const url = kind === 'image' ? attachment.thumbUrl || attachment.url : обложкаВложения(attachment);
    if (url) return { url, word: attachmentWord(kind), spoiler: attachment.spoiler === true };
  }
  if (message.sticker && стикерЖив(message.sticker)) return { url: message.sticker.animated ? кадрСтикера(message.sticker.url) : message.sticker.url };
  if (message.gif) return { url: message.gif.jpg };
  return null;
}

function lineOf(message: Message, failed: Picture | null): string {
  if (message.content.trim()) return store.строкаПревью(message.content, {}, TEXT_MAX);
  if (message.sticker && стикерЖив(message.sticker)) return message.sticker.name;
  if (message.gif) return 'GIF';
  if (failed?.word) return `${failed.word} (не открылось)`;
  const count = message.attachments.length;
  return count > 0 ? countWithWord(count, ['вложение', 'вложения', 'вложений']) : '';
}

export function ForwardPreview({ message }: { message: Message }) {
  const picture = pictureOf(message);
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const failed = picture && picture.url === failedUrl ? picture : null;
  const line = lineOf(message, failed);
  return (
    <div className="forward-preview">
      {picture && !failed ? (
        <img
          key={picture.url}
          className="forward-preview-picture"
          data-spoiler={picture.spoiler ? '' : undefined}
          src={resolveApiUrlMaybe(picture.url)}
          alt=""
          width={40}
          height={40}
          onError={() => setFailedUrl(picture.url)}
        />
      ) : null}
      <p className="forward-preview-line">{line}</p>
    </div>
  );
}
