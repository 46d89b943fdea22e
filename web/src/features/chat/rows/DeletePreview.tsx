// The message as the delete confirmation shows it, with the tip about Shift: its head, text,
// preview card, sticker, GIF, bot cards and attachments, with no players to start.
import { Avatar } from '../../../kit/Avatar';
import { BOT_USER_ID } from '../../../shared/wire/common';
import type { Message } from '../../../store';
import { GifMessage } from '../attachments/GifMessage';
import { MessageAttachments } from '../attachments/MessageAttachments';
import { BotCards } from '../cards/BotContent';
import { PreviewBlock } from '../cards/PreviewBlock';
import { timeLabelOf } from '../feed/rowRecords';
import { MessageStickerArt } from '../stickers/StickerArt';
import { MessageContent } from './MessageContent';

const noLightbox = () => undefined;

export function DeletePreview({ message, authorName }: { message: Message; authorName: string }) {
  const bot = !!message.bot || BOT_USER_ID.test(message.authorId);
  return (
    <div className="delete-preview">
      <div className="msg delete-preview-msg">
        <Avatar name={authorName} seed={message.authorId} src={message.bot?.icon ?? message.authorAvatar ?? null} size={32} />
        <div>
          <p className="msg-head">
            <strong>{authorName}</strong> {bot ? <span className="msg-bot-tag">бот</span> : null} <time dateTime={message.createdAt}>{timeLabelOf(message.createdAt)}</time>
          </p>
          <MessageContent text={message.content} emojis={message.emojis} />
          {message.edited ? <span className="msg-edited">(изм.)</span> : null}
          {message.preview ? <PreviewBlock preview={message.preview} /> : null}
          {message.sticker ? <MessageStickerArt sticker={message.sticker} /> : null}
          {message.gif ? <GifMessage gif={message.gif} /> : null}
          {message.bot?.cards ? <BotCards cards={message.bot.cards} /> : null}
          {message.attachments.length > 0 ? <MessageAttachments attachments={message.attachments} withoutPlayer onLightbox={noLightbox} source={{ messageId: message.id, channelId: message.channelId }} /> : null}
        </div>
      </div>
      <p className="delete-preview-tip">
        <strong>Подсказка:</strong> Чтобы полностью обойти это подтверждение, удерживайте Shift при нажатии на корзину «Удалить».
      </p>
    </div>
  );
}
