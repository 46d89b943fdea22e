// Reading a search answer, and the words of a failed one. An answer that breaks its shape is
// rejected whole: an empty list must never stand for "nothing found" when it was not read.
import { z } from 'zod';
import { searchThreadContextSchema, type WireMessage } from '../../../shared/wire/chat';
import { SEARCH_PAGE_SIZE, searchReplySchema } from '../../../shared/wire/search';

export const PAGE_SIZE = SEARCH_PAGE_SIZE;

export type ThreadContext = z.infer<typeof searchThreadContextSchema>;

export interface SearchPage {
  results: WireMessage[];
  searchThreads: ThreadContext[];
  охватОграничен: boolean;
  окноДней: number | null;
  окноСообщений: number | null;
}

const unique = (ids: string[]): boolean => new Set(ids).size === ids.length;

export function readSearchReply(body: unknown): SearchPage | null {
  const parsed = searchReplySchema.safeParse(body);
  if (!parsed.success) return null;
  const { results, searchThreads = [] } = parsed.data;
  if (!unique(results.map((message) => message.id)) || !unique(searchThreads.map((thread) => thread.id))) return null;
  const channels = new Set(results.map((message) => message.channelId));
  if (!searchThreads.every((thread) => channels.has(thread.id))) return null;
  return {
    results,
    searchThreads,
    охватОграничен: parsed.data.охватОграничен === true,
    окноДней: parsed.data.окноДней ?? null,
    окноСообщений: parsed.data.окноСообщений ?? null,
  };
}

/** −1 incomplete answer, −2 another session's search, −3 messages changed meanwhile, else the status. */
export type FailureCode = number;

export function failureText(code: FailureCode, retryAfterMs?: number | null): string {
  switch (code) {
    case -1:
      return 'Сервер вернул неполный ответ. Повторите загрузку — это не значит, что сообщений нет.';
    case -2:
      return 'Сессия этого поиска изменилась. Начните новый поиск.';
    case -3:
      return 'Сообщения изменились во время поиска. Повторите запрос.';
    case 401:
      return 'Сеанс завершён. Войдите снова, чтобы искать сообщения.';
    case 403:
      return 'Сюда искать нельзя: нет доступа к этим сообщениям.';
    case 404:
      return 'Эта переписка больше недоступна.';
    case 429: {
      const wait = retryAfterMs && retryAfterMs > 0 ? `Подождите ${Math.ceil(retryAfterMs / 1000)} с` : 'Подождите немного';
      return `Поиск просят слишком часто. ${wait} и повторите — это не значит, что сообщений нет.`;
    }
    case 503:
      return 'Поиск сейчас занят другим запросом. Повторите через мгновение — это не значит, что сообщений нет.';
    default:
      return 'Запрос не дошёл до сервера. Проверьте связь и попробуйте ещё раз — это не значит, что сообщений нет.';
  }
}

/** Failures that replace the whole result and offer no retry. */
export const isFinalFailure = (code: FailureCode): boolean => code === 401 || code === 403 || code === 404;
