// Rows that wait for their files: one tile per file, sent as an ordinary pending row once every
// tile arrived, or without the failed ones when the user asks.
import { newUuid } from '../../shared/uuid';
import { вернутьсяКПоследним } from './history';
import { МЕСТНЫЙ_НОМЕР } from './feedRules';
import { keepPendingChannel } from './outboxStorage';
import { sendRow, withdrawSend } from './outboxSend';
import { me } from '../core/currentUser';
import { Feed } from './messageFeed';
import { вернутьВложение } from './uploads';
import type { Message, UploadTile } from '../core/types';
import { app } from '../core/useApp';
import { setChat } from './setChat';

const RETRYABLE = new Set(['network', 'busy', 'unknown', 'empty', 'editor-cancelled', 'disk-full', 'too-fast', 'too-often']);
export const retryableFailure = (code: string): boolean => RETRYABLE.has(code);

const owners = new Map<string, { метка: string; channelId: string }>();
const files = new Map<string, Blob>();
const aborts = new Map<string, AbortController>();
const cancelled = new Set<string>();

export const владелецПлитки = (key: string) => owners.get(key) ?? null;
export const запомнитьФайлПлитки = (key: string, file: Blob): void => void files.set(key, file);
export const забытьФайлПлитки = (key: string): void => void files.delete(key);
export const плиткаСнята = (key: string): boolean => cancelled.has(key);
export const забытьСнятуюПлитку = (key: string): void => void cancelled.delete(key);

export function зарегистрироватьОтменуЗагрузки(key: string, controller: AbortController): void {
  if (aborts.has(key)) throw new Error('upload occurrence already active');
  aborts.set(key, controller);
  if (cancelled.has(key)) controller.abort();
}

/** The upload of a tile that did not belong to a queued row is over. */
export const forgetUploadAbort = (key: string): void => void aborts.delete(key);

export function отменитьЗагрузкуПлитки(key: string): void {
  cancelled.add(key);
  aborts.get(key)?.abort();
  aborts.delete(key);
}

function rowOf(channelId: string, nonce: string): Message | undefined {
  return app().messages[channelId]?.find((message) => message.id === МЕСТНЫЙ_НОМЕР + nonce);
}

function patchRow(channelId: string, nonce: string, change: (row: Message) => Message): void {
  setChat((state) => {
    const feed = state.messages[channelId];
    if (!feed) return {};
    return { messages: { ...state.messages, [channelId]: feed.update((row) => (row.id === МЕСТНЫЙ_НОМЕР + nonce ? change(row) : row)) } };
  });
}

function forgetTiles(nonce: string): void {
  for (const [key, owner] of [...owners]) {
    if (owner.метка !== nonce) continue;
    owners.delete(key);
    files.delete(key);
  }
}

export function поставитьСЗагрузкой(params: {
  channelId: string;
  content: string;
  упоминания: string[];
  плитки: { ключ: string; имя: string; kind: string; показ: string | null }[];
  едетКлюч?: string;
  готовые: Record<string, unknown>[];
  ответНа: Message | null;
}): string | null {
  const user = me();
  if (!user || params.плитки.length === 0) return null;
  if (app().оторвано[params.channelId]) вернутьсяКПоследним(params.channelId);
  const nonce = newUuid();
  const tiles: UploadTile[] = params.плитки.map((tile) => ({ ...tile, состояние: tile.ключ === params.едетКлюч ? 'едет' : 'ждёт' }));
  for (const tile of tiles) owners.set(tile.ключ, { метка: nonce, channelId: params.channelId });
  const row: Message = {
    id: МЕСТНЫЙ_НОМЕР + nonce,
    channelId: params.channelId,
    authorId: user.steamId64,
    authorName: user.name,
    authorAvatar: user.avatar,
    content: params.content.trim(),
    attachments: params.готовые,
    reactions: [],
    replyTo: (params.ответНа as Message['replyTo']) ?? null,
    kind: null,
    poll: null,
    createdAt: new Date().toISOString(),
    pending: true,
    загрузка: { готовыеДо: params.готовые, плитки: tiles, ответНа: params.ответНа, упоминания: params.упоминания },
  };
  setChat((state) => ({ messages: { ...state.messages, [params.channelId]: (state.messages[params.channelId] ?? Feed.empty).push(row) } }));
  keepPendingChannel(params.channelId);
  return nonce;
}

export function плиткаПошла(key: string): void {
  const owner = owners.get(key);
  if (!owner) return;
  patchRow(owner.channelId, owner.метка, (row) =>
    row.загрузка ? { ...row, загрузка: { ...row.загрузка, плитки: row.загрузка.плитки.map((tile) => (tile.ключ === key ? { ...tile, состояние: 'едет' } : tile)) } } : row,
  );
}

function sendUploaded(channelId: string, nonce: string, row: Message): void {
  const upload = row.загрузка!;
  const attachments = [...upload.готовыеДо, ...upload.плитки.filter((tile) => tile.состояние === 'готово').map((tile) => tile.вложение!)];
  forgetTiles(nonce);
  patchRow(channelId, nonce, (current) => {
    const next = { ...current, attachments, pending: true, failed: false };
    delete next.загрузка;
    return next;
  });
  sendRow(nonce, channelId, { content: row.content, attachments, replyTo: upload.ответНа?.id, mentions: upload.упоминания });
}

export function плиткаДоехала(key: string, result: { вложение: Record<string, unknown> } | { причина: string; повторяемо: boolean }): void {
  const owner = owners.get(key);
  if (!owner) return;
  // The upload of this tile is over: a retry registers its own.
  aborts.delete(key);
  const { channelId, метка: nonce } = owner;
  const row = rowOf(channelId, nonce);
  if (!row?.загрузка) return;
  const tiles = row.загрузка.плитки.map((tile): UploadTile =>
    tile.ключ !== key ? tile : 'вложение' in result ? { ...tile, состояние: 'готово', вложение: result.вложение, показ: null } : { ...tile, состояние: 'ошибка', причина: result.причина, повторяемо: result.повторяемо },
  );
  if ('вложение' in result) {
    owners.delete(key);
    files.delete(key);
  }
  const next: Message = { ...row, загрузка: { ...row.загрузка, плитки: tiles } };
  if (tiles.every((tile) => tile.состояние === 'готово')) return sendUploaded(channelId, nonce, next);
  const failed = tiles.some((tile) => tile.состояние === 'ошибка');
  patchRow(channelId, nonce, () => ({
    ...next,
    attachments: [...row.загрузка!.готовыеДо, ...tiles.filter((tile) => tile.состояние === 'готово').map((tile) => tile.вложение!)],
    pending: !failed,
    failed,
  }));
}

export function повторитьПлитки(channelId: string, nonce: string): { ключ: string; файл: Blob; показ: string | null }[] {
  const row = rowOf(channelId, nonce);
  if (!row?.загрузка) return [];
  const again: { ключ: string; файл: Blob; показ: string | null }[] = [];
  const tiles = row.загрузка.плитки.map((tile): UploadTile => {
    const file = files.get(tile.ключ);
    if (tile.состояние !== 'ошибка' || !tile.повторяемо || !file) return tile;
    const показ = tile.kind === 'image' && typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : null;
    owners.set(tile.ключ, { метка: nonce, channelId });
    again.push({ ключ: tile.ключ, файл: file, показ });
    return { ...tile, состояние: 'ждёт', показ, причина: undefined };
  });
  const stillFailed = tiles.some((tile) => tile.состояние === 'ошибка');
  patchRow(channelId, nonce, (current) => ({ ...current, загрузка: { ...current.загрузка!, плитки: tiles }, pending: !stillFailed, failed: stillFailed }));
  return again;
}

export function отправитьБезУпавших(channelId: string, nonce: string): boolean {
  const row = rowOf(channelId, nonce);
  if (!row?.загрузка || row.загрузка.плитки.some((tile) => tile.состояние === 'ждёт' || tile.состояние === 'едет')) return false;
  const kept = row.загрузка.плитки.filter((tile) => tile.состояние === 'готово');
  if (row.content === '' && row.загрузка.готовыеДо.length + kept.length === 0) return false;
  sendUploaded(channelId, nonce, { ...row, загрузка: { ...row.загрузка, плитки: kept } });
  return true;
}

export function снятьСтрокуСЗагрузкой(channelId: string, nonce: string): string | null {
  const row = rowOf(channelId, nonce);
  if (!row) return null;
  for (const tile of row.загрузка?.плитки ?? []) {
    if (tile.показ) URL.revokeObjectURL(tile.показ);
    if (tile.состояние === 'ждёт' || tile.состояние === 'едет') отменитьЗагрузкуПлитки(tile.ключ);
  }
  setChat((state) => ({ messages: { ...state.messages, [channelId]: (state.messages[channelId] ?? Feed.empty).without(row.id) } }));
  forgetTiles(nonce);
  withdrawSend(nonce);
  for (const attachment of row.attachments) if (typeof attachment.url === 'string') вернутьВложение(attachment as { url: string });
  return row.content;
}

export function resetUploadRows(): void {
  for (const controller of aborts.values()) controller.abort();
  owners.clear();
  files.clear();
  aborts.clear();
  cancelled.clear();
}
