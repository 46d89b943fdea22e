// The answer of a message search: one page of messages with the threads they stand in.
import { z } from 'zod';
import { messageSchema, searchThreadContextSchema } from './chat';

export const SEARCH_PAGE_SIZE = 25;

const positive = z.number().int().positive();
export const searchReplySchema = z.object({
  results: z.array(messageSchema).max(SEARCH_PAGE_SIZE),
  searchThreads: z.array(searchThreadContextSchema).max(SEARCH_PAGE_SIZE).optional(),
  охватОграничен: z.boolean().optional(),
  окноДней: positive.optional(),
  окноСообщений: positive.optional(),
});
