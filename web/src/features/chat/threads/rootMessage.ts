// The message a thread grew from: from the parent's loaded feed, else fetched once around the
// thread's id, then kept current by live edits and deletions. Loading, a refusal and a message
// that is gone each have their own state.
import { useEffect, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { attachmentLabel, messageSchema, type WireMessage } from '../../../shared/wire/chat';
import * as store from '../../../store';
import type { ThreadRecord } from '../../../store/threads';

/** The message the thread grew from: from the parent's feed, else fetched once; null when it is gone. */
export type RootMessage = Pick<WireMessage, 'id' | 'authorName' | 'content' | 'gif' | 'createdAt'> & { attachments?: readonly unknown[] };

const PREVIEW_MAX = 600;

/** The text, else "GIF", else the first attachment's label ("Вложение" when its kind is unknown). */
export const rootPreviewText = (root: RootMessage): string => root.content.slice(0, PREVIEW_MAX) || (root.gif ? 'GIF' : attachmentLabel(root.attachments));
export type RootShown = RootMessage | null | 'loading' | { failed: string } | undefined;

export function useRootMessage(thread: ThreadRecord): RootShown {
  const loaded = store.useApp((state) => state.messages[thread.parentId]?.get(thread.id));
  const [fetched, setFetched] = useState<{ key: string; root: RootMessage | null | { failed: string } } | null>(null);
  const wanted = thread.hasRootMessage !== false && !loaded;
  const key = `${thread.parentId}:${thread.id}`;
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    void запрос(`/api/channels/${encodeURIComponent(thread.parentId)}/messages?around=${encodeURIComponent(thread.id)}`).then(async (outcome) => {
      if (!outcome.ok) {
        if (live) setFetched({ key, root: { failed: текстНеЗагрузилось(outcome) } });
        return;
      }
      const body = await outcome.json();
      const list = Array.isArray(body) ? body : ((body as { messages?: unknown } | null)?.messages ?? []);
      const found = Array.isArray(list) ? list.find((item) => (item as { id?: unknown }).id === thread.id) : undefined;
      const parsed = messageSchema.safeParse(found);
      if (live) setFetched({ key, root: parsed.success ? parsed.data : null });
    });
    return () => {
      live = false;
    };
  }, [wanted, thread.parentId, thread.id, key]);
  // A fetched copy is not in the parent's feed, so the store's live updates pass it by.
  useEffect(() => {
    if (!wanted) return;
    return store.onMessageChange((change) => {
      if (change.вид === 'edit' && change.message.id === thread.id && change.message.channelId === thread.parentId) setFetched({ key, root: change.message });
      if (change.вид === 'gone' && change.channelId === thread.parentId && change.ids.includes(thread.id)) setFetched({ key, root: null });
    });
  }, [wanted, thread.parentId, thread.id, key]);
  if (thread.hasRootMessage === false) return undefined;
  if (loaded) return loaded;
  return fetched?.key === key ? fetched.root : 'loading';
}
