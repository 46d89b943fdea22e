// A message's attachments: pictures first in their grid, then media cards and file rows; spoilers
// stay covered until revealed for this message and sign-in.
import { FileText, Play, Pause } from '@phosphor-icons/react';
import { useLayoutEffect, useState, type ReactNode } from 'react';
import { адресБезПодписи, видВложения, голосовоеВложение, isAttachmentSource, обложкаВложения, type KindedAttachment } from '../../../shared/attachments';
import { времяМедиа } from '../../../shared/messages';
import { склонение } from '../../../shared/text';
import * as media from '../../../store/media';
import { saveAttachment, savesItself } from '../download/download';
import { displayTitle } from '../media/MediaPlayer';
import { downloadHref, durationWords, sizeText, voiceBarCount, waveformPath } from './media-player';
import { revealKey, revealScope, useReveals } from './spoilerReveal';
import './attachments.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export type ShownAttachment = KindedAttachment & Record<string, unknown>;

export interface MessageAttachmentsProps {
  attachments: readonly Record<string, unknown>[];
  onLightbox: (image: ShownAttachment, siblings: ShownAttachment[]) => void;
  withoutPlayer?: boolean;
  source: { messageId: string; channelId: string; guildId?: string };
}

const GRID_MAX = 5;
const SINGLE_MAX = 400;

const textOf = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

/** The width of a lone picture: its own, at most 400 px, at most 320 px tall. */
export function singleImageWidth(width: number, height: number): number {
  if (!(width > 0) || !(height > 0)) return SINGLE_MAX;
  return Math.min(width, SINGLE_MAX, (320 * width) / height);
}

function cardLabel(attachment: ShownAttachment, kind: 'audio' | 'video'): string {
  const voice = голосовоеВложение(attachment);
  const base = voice ? 'Голосовое сообщение' : (textOf(attachment.name) ?? (kind === 'video' ? 'Видео' : 'Аудио'));
  return typeof attachment.duration === 'number' && attachment.duration > 0 ? `${base}, ${durationWords(attachment.duration)}` : base;
}

function onDownloadClick(event: React.MouseEvent<HTMLAnchorElement>, attachment: ShownAttachment, name: string) {
  if (!savesItself(attachment)) return;
  event.preventDefault();
  void saveAttachment(attachment as { url: string }, name);
}

function Spoiler({ word, kind, thumb, onShow }: { word: string; kind: 'picture' | 'file'; thumb?: string; onShow: () => void }) {
  return (
    <button type="button" className={`att-spoiler att-spoiler-${kind}`} aria-label={`Показать скрытое ${word}`} onClick={onShow}>
      {kind === 'picture' ? (
        <>
          {thumb ? <img src={resolveApiUrlMaybe(thumb)} alt="" width={24} height={24} className="att-spoiler-blur" /> : null}
          <span className="att-spoiler-mark">СПОЙЛЕР</span>
        </>
      ) : (
        <>
          <strong>{word === 'голосовое сообщение' ? 'Скрытое голосовое сообщение' : 'Скрытое вложение'}</strong>
          <span>Нажмите, чтобы показать</span>
        </>
      )}
    </button>
  );
}

function ImageTile({ image, single, onOpen }: { image: ShownAttachment; single: boolean; onOpen: () => void }) {
  const [state, setState] = useState<'грузится' | 'готово' | 'беда'>('грузится');
  const alt = textOf(image.description) ?? textOf(image.name) ?? 'Картинка';
  const width = Number(image.width) || 0;
  const height = Number(image.height) || 0;
  const style = single ? { width: singleImageWidth(width, height), aspectRatio: width > 0 && height > 0 ? `${width} / ${height}` : undefined } : undefined;
  return (
    <button type="button" className="att-image" style={style} data-state={state} onClick={onOpen} aria-label={alt}>
      {state === 'беда' ? (
        <span className="att-image-failed">Картинку не удалось загрузить</span>
      ) : (
        <img
          src={resolveApiUrlMaybe(image.thumbUrl ?? image.url)}
          alt={alt}
          loading="lazy"
          data-address={image.url}
          data-name={textOf(image.name) ?? 'картинка'}
          onLoad={() => setState('готово')}
          onError={() => setState('беда')}
        />
      )}
      {state === 'грузится' ? <span className="att-image-wait" aria-hidden="true" /> : null}
    </button>
  );
}

function FileRow({ attachment }: { attachment: ShownAttachment }) {
  const voice = голосовоеВложение(attachment);
  const name = textOf(attachment.name) ?? 'файл';
  const href = downloadHref(attachment as { url: string });
  const duration = typeof attachment.duration === 'number' && attachment.duration > 0 ? `, ${времяМедиа(attachment.duration)}` : '';
  return (
    <div className="att-file">
      <FileText size={28} aria-hidden="true" />
      <a href={href} download={name} aria-description={voice ? 'Скачать голосовое сообщение' : undefined} onClick={(event) => onDownloadClick(event, attachment, name)}>
        {voice ? `Голосовое сообщение${duration}` : name}
      </a>
      <span className="att-size">{sizeText(attachment.bytes)}</span>
    </div>
  );
}

/** A media card: the player's inline place while its item is this attachment and in sight. */
function MediaCard({ attachment, kind, source }: { attachment: ShownAttachment; kind: 'audio' | 'video'; source: MessageAttachmentsProps['source'] }) {
  // Kept in state so that rendering may compare it with the player's host.
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const key = адресБезПодписи(attachment.url);
  const mine = media.useMediaPlayer((state) => state.item?.key === key);
  const place = media.useMediaPlayer((state) => (state.item?.key === key ? state.place : null));
  const status = media.useMediaPlayer((state) => (state.item?.key === key ? state.status : null));
  const voice = голосовоеВложение(attachment);
  const label = cardLabel(attachment, kind);
  const hosting = mine && place === 'inline' && box !== null && media.host?.parentElement === box;

  useLayoutEffect(() => {
    return box ? media.registerViewport(key, box) : undefined;
  }, [key, box]);

  const activate = () => {
    if (!mine) return media.play(attachment, source);
    if (box) media.markViewportSeen(box);
    if (kind === 'audio' || status !== 'идёт') media.toggle();
  };

  const elsewhere = mine && place !== 'inline';
  const playing = status === 'идёт';
  let action: string;
  if (elsewhere && kind === 'video') action = `${playing ? 'Видео играет в мини-окне' : 'Видео на паузе'}, вернуть сюда: ${label}`;
  else if (elsewhere) action = `${playing ? 'Аудио играет в мини-плеере' : 'Аудио на паузе'}, вернуть сюда: ${label}`;
  else if (kind === 'video') action = `Смотреть видео: ${label}`;
  else action = `${mine ? (playing ? 'Пауза' : 'Продолжить') : 'Слушать'}: ${label}`;
  const name = textOf(attachment.name) ?? displayTitle(attachment, kind);
  const size = sizeText(attachment.bytes);
  const poster = обложкаВложения(attachment);
  const duration = typeof attachment.duration === 'number' ? attachment.duration : 0;

  let idle: ReactNode;
  if (voice) {
    const bars = voiceBarCount(duration);
    idle = (
      <>
        <button type="button" className="media-play" aria-label={elsewhere ? 'Голосовое сообщение в мини-плеере' : action} onClick={activate}>
          {playing ? <Pause size={18} weight="fill" /> : <Play size={18} weight="fill" />}
        </button>
        <span className="media-wave" style={{ width: 4 * bars }}>
          <svg viewBox={`0 0 ${4 * bars} 32`} aria-hidden="true">
            <path d={waveformPath(bars, textOf(attachment.waveform) ?? undefined)} />
          </svg>
          <input
            type="range"
            className="media-seek"
            min={0}
            max={duration}
            step={0.1}
            defaultValue={0}
            aria-label={`Перемотка: ${label}`}
            aria-valuetext={`${времяМедиа(0)} из ${времяМедиа(duration)}`}
            onChange={(event) => {
              const at = Number(event.target.value);
              if (mine) media.seek(at);
              else {
                media.play(attachment, source);
                requestAnimationFrame(() => media.seek(at));
              }
            }}
          />
        </span>
        <span className="media-time">{времяМедиа(duration)}</span>
      </>
    );
  } else if (kind === 'video') {
    const width = Number(attachment.width) || 0;
    const height = Number(attachment.height) || 0;
    idle = (
      <button type="button" className="att-video-poster" aria-label={action} onClick={activate} style={{ aspectRatio: poster && width > 0 && height > 0 ? `${width} / ${height}` : '16 / 9' }}>
        {poster ? <img src={resolveApiUrlMaybe(poster)} alt="" /> : <span className="att-video-none">Видео без обложки</span>}
        {elsewhere ? <span className="att-video-where">{playing ? 'Играет в мини-окне' : 'На паузе'}</span> : <Play size={36} weight="fill" aria-hidden="true" />}
        {duration > 0 ? <span className="att-video-badge">{времяМедиа(duration)}</span> : null}
      </button>
    );
  } else {
    const extension = /\.([a-z0-9]{2,5})$/i.exec(name)?.[1]?.toUpperCase();
    idle = (
      <>
        <button type="button" className="media-play" aria-label={action} onClick={activate}>
          {mine && playing ? <Pause size={18} weight="fill" /> : <Play size={18} weight="fill" />}
        </button>
        <span className="media-name">{name}</span>
        <span className="att-size">{extension ? `${extension} · ${size}` : size}</span>
        <input type="range" className="media-seek" min={0} max={1} value={0} disabled aria-hidden="true" tabIndex={-1} readOnly />
        <span className="media-time">{времяМедиа(duration)}</span>
      </>
    );
  }
  return (
    <div ref={setBox} className={`att-media att-${voice ? 'voice' : kind}`} data-hosting={hosting ? '' : undefined}>
      {kind === 'video' && !hosting ? (
        <div className="media-topbar">
          <span>{name}</span>
          <span>{size}</span>
          <a href={downloadHref(attachment as { url: string })} download={name} aria-label={`Скачать ${name}, ${size}`} onClick={(event) => onDownloadClick(event, attachment, name)}>
            ↓
          </a>
        </div>
      ) : null}
      {hosting ? null : <div className="att-media-idle">{idle}</div>}
    </div>
  );
}

const spoilerWord = (attachment: ShownAttachment) => {
  const kind = видВложения(attachment);
  if (голосовоеВложение(attachment)) return 'голосовое сообщение';
  return kind === 'image' ? 'изображение' : 'вложение';
};

export function MessageAttachments({ attachments, onLightbox, withoutPlayer, source }: MessageAttachmentsProps) {
  // Only the service's uploads and the page's own previews become sources and links.
  const list = attachments.filter((item): item is ShownAttachment => isAttachmentSource(item.url) && (item.thumbUrl === undefined || item.thumbUrl === '' || isAttachmentSource(item.thumbUrl)));
  const scope = revealScope(source.channelId, source.messageId, list);
  const { keys, show } = useReveals(source.messageId, scope);
  if (list.length === 0) return null;
  const positioned = list.map((attachment, position) => ({ attachment, position, kind: видВложения(attachment) }));
  const images = positioned.filter((entry) => entry.kind === 'image');
  const others = positioned.filter((entry) => entry.kind !== 'image');
  const hidden = (entry: (typeof positioned)[number]) => entry.attachment.spoiler === true && !keys.has(revealKey(entry.position, entry.attachment));
  const revealedImages = images.filter((entry) => !hidden(entry)).map((entry) => entry.attachment);

  const body = (
    <>
      {images.length > 0 ? (
        <div className="att-grid" data-n={Math.min(images.length, GRID_MAX)}>
          {images.map((entry) =>
            hidden(entry) ? (
              <Spoiler key={entry.position} word="изображение" kind="picture" thumb={textOf(entry.attachment.thumbUrl) ?? undefined} onShow={() => show(revealKey(entry.position, entry.attachment))} />
            ) : (
              <ImageTile key={entry.position} image={entry.attachment} single={images.length === 1} onOpen={() => onLightbox(entry.attachment, revealedImages)} />
            ),
          )}
        </div>
      ) : null}
      {others.map((entry) => {
        const { attachment, position, kind } = entry;
        if (hidden(entry)) {
          return (
            <Spoiler
              key={position}
              word={spoilerWord(attachment)}
              kind={kind === 'video' ? 'picture' : 'file'}
              thumb={kind === 'video' ? (обложкаВложения(attachment) ?? undefined) : undefined}
              onShow={() => show(revealKey(position, attachment))}
            />
          );
        }
        const playable = !withoutPlayer && attachment.play === true && (kind === 'audio' || kind === 'video');
        return playable ? <MediaCard key={position} attachment={attachment} kind={kind} source={source} /> : <FileRow key={position} attachment={attachment} />;
      })}
    </>
  );
  if (list.length === 1) return <div className="att-list">{body}</div>;
  return (
    <div className="att-list" role="group" aria-label={`${list.length} ${склонение(list.length, ['вложение', 'вложения', 'вложений'])}`}>
      {body}
    </div>
  );
}
