// A page of a channel's history as the service sends it.
import { checkSafely } from '../../shared/wireValidation';
import { me } from '../core/currentUser';
import { receiveMessage } from './receiveMessage';
import type { Message } from '../core/types';

/** Messages in a full page of history; a shorter page reached the channel's start. */
export const HISTORY_PAGE = 50;

export interface HistoryPage {
  messages: Message[];
  pinIds: string[] | null;
  jrev: string | null;
}

/** A list of messages, or {messages, pinIds, jrev}; records failing their schema are dropped. */
export function readHistoryPage(body: unknown): HistoryPage | null {
  const list = Array.isArray(body) ? body : (body as { messages?: unknown } | null)?.messages;
  if (!Array.isArray(list)) return null;
  const user = me()?.steamId64;
  const messages: Message[] = [];
  for (const record of list) {
    const checked = checkSafely('messageSchema', record);
    if (checked.success) messages.push(receiveMessage(checked.data as Record<string, unknown>, user));
  }
  const extra = Array.isArray(body) ? {} : (body as { pinIds?: unknown; jrev?: unknown });
  const pinIds = Array.isArray(extra.pinIds) && extra.pinIds.every((id) => typeof id === 'string') ? (extra.pinIds as string[]) : null;
  const jrev = typeof extra.jrev === 'string' ? extra.jrev : null;
  return { messages, pinIds, jrev };
}
