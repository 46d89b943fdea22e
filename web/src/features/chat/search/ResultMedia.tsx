// The media of a search result, small and still: the sticker's frame, the GIF's still and the
// files with their kind and length. Nothing here plays, so a long list of results stays quiet.
import { useState } from 'react';
import { FileKindIcon } from '../../../kit/FileKindIcon';
import { времяМедиа } from '../../../shared/messages';
import { кадрСтикера, стикерЖив, type MessageSticker } from '../../../shared/wire/bots';
import type { Attachment, WireMessage } from '../../../shared/wire/chat';
import { drawnSize } from '../stickers/StickerArt';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const BOX_PX = 64;

export function ResultSticker({ sticker }: { sticker: MessageSticker }) {
  const [failed, setFailed] = useState(false);
  if (!стикерЖив(sticker)) return <p className="search-card-extra">Стикер удалён</p>;
  const drawn = drawnSize(sticker.width, sticker.height, BOX_PX);
  const label = `Стикер «${sticker.name}»`;
  if (failed) return <p className="search-card-extra">{`${label} — не загрузился`}</p>;
  return <img className="search-card-sticker" src={resolveApiUrlMaybe(sticker.animated ? кадрСтикера(sticker.url) : sticker.url)} alt={label} width={drawn.width} height={drawn.height} onError={() => setFailed(true)} />;
}

export function ResultGif({ gif }: { gif: NonNullable<WireMessage['gif']> }) {
  const [failed, setFailed] = useState(false);
  const label = gif.title ? `GIF «${gif.title}»` : 'GIF';
  if (failed) return <p className="search-card-extra">{`${label} — не загрузился`}</p>;
  const drawn = drawnSize(gif.width, gif.height, BOX_PX);
  return <img className="search-card-gif" src={resolveApiUrlMaybe(gif.jpg)} alt={label} width={drawn.width} height={drawn.height} onError={() => setFailed(true)} />;
}

export function ResultFile({ file }: { file: Attachment }) {
  if (file.spoiler) return <p className="search-card-extra">Скрытое вложение</p>;
  const length = typeof file.duration === 'number' && file.duration > 0 ? `, ${времяМедиа(file.duration)}` : '';
  return (
    <p className="search-card-extra search-card-file">
      <FileKindIcon вложение={file} size={16} />
      <span>{`${file.name ?? 'Файл'}${length}`}</span>
    </p>
  );
}
