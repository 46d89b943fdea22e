// What tells the emoji tab from the stickers tab: the address, the texts, and how an item is drawn.
import type { ReactNode } from 'react';
import type { ZodType } from 'zod';
import { emojiPageSchema, stickerPageSchema, type AdminEmoji, type AdminSticker } from './expressionsWire';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface ExpressionRow {
  id: string;
  name: string;
  guildId: string;
  guildName: string | null;
  createdAt: string;
}

export interface ExpressionKind<T extends ExpressionRow> {
  path: string;
  schema: ZodType<{ rows: T[]; more: boolean }>;
  heading: string;
  skeleton: string;
  failure: string;
  empty: string;
  deleteTitle: string;
  label: (row: T) => string;
  place: (row: T) => string;
  confirm: (row: T) => { title: string; message: string };
  Picture: (props: { row: T }) => ReactNode;
}

const guildOf = (row: ExpressionRow) => row.guildName ?? row.guildId;

function EmojiPicture({ row }: { row: AdminEmoji }) {
  return row.url ? <img className="admin-expression-art" src={resolveApiUrlMaybe(row.url)} alt={`:${row.name}:`} width={48} height={48} loading="lazy" /> : <span className="admin-expression-art admin-muted">нет файла</span>;
}

function StickerPicture({ row }: { row: AdminSticker }) {
  return row.url ? <img className="admin-expression-art sticker" src={resolveApiUrlMaybe(row.url)} alt={row.name} width={96} height={96} loading="lazy" /> : <span className="admin-expression-art sticker admin-muted">нет файла</span>;
}

export const EMOJI: ExpressionKind<AdminEmoji> = {
  path: '/api/admin/emoji',
  schema: emojiPageSchema,
  heading: 'Свои эмодзи серверов',
  skeleton: 'Загружаем эмодзи серверов…',
  failure: 'Эмодзи серверов не загрузились — это не «никто не загружал».',
  empty: 'Никто ещё не загружал своих эмодзи.',
  deleteTitle: 'Эмодзи не удалён',
  label: (row) => `:${row.name}:`,
  place: guildOf,
  confirm: (row) => ({ title: `Удалить :${row.name}:?`, message: `Сервер «${guildOf(row)}». Сообщения, где его напечатали, останутся — вместо картинки будет виден текст.` }),
  Picture: EmojiPicture,
};

export const STICKERS: ExpressionKind<AdminSticker> = {
  path: '/api/admin/stickers',
  schema: stickerPageSchema,
  heading: 'Стикеры серверов',
  skeleton: 'Загружаем стикеры серверов…',
  failure: 'Стикеры серверов не загрузились — это не «никто не загружал».',
  empty: 'Никто ещё не загружал стикеров.',
  deleteTitle: 'Стикер не удалён',
  label: (row) => `${row.emoji} ${row.name}`,
  place: (row) => `${guildOf(row)}${row.animated ? ' · анимированный' : ''}`,
  confirm: (row) => ({ title: `Удалить стикер «${row.name}»?`, message: `Сервер «${guildOf(row)}». Стикер пропадёт и из сообщений, где его отправляли: вместо картинки будет строка «Стикер удалён».` }),
  Picture: StickerPicture,
};
