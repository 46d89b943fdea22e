// What screen readers hear of an open thread: the newest message by someone else as "<name>: <text>",
// kept in step when that message is edited and silenced when it is deleted.
import { useEffect, useState } from 'react';
import * as store from '../../../store';
import type { Message } from '../../../store';

const SPOKEN_MAX = 200;

export const spokenLine = (message: Pick<Message, 'authorName' | 'content'>): string => `${message.authorName}: ${message.content.replace(/\s+/g, ' ').trim().slice(0, SPOKEN_MAX)}`;

// Message ids are decimal numbers written out; a longer one is newer.
const newer = (a: string, b: string): boolean => (a.length !== b.length ? a.length > b.length : a > b);

export function useThreadAnnouncement(threadId: string, me: string | undefined): string {
  const [spoken, setSpoken] = useState('');
  useEffect(() => {
    let seen = store.useApp.getState().messages[threadId]?.lastConfirmed()?.id ?? null;
    let heard: string | null = null;
    let said = '';
    const follow = (state: store.AppState) => {
      const feed = state.messages[threadId];
      const latest = feed?.lastConfirmed();
      if (latest && (seen === null || newer(latest.id, seen))) {
        seen = latest.id;
        if (latest.authorId !== me) heard = latest.id;
      }
      if (heard === null) return;
      const copy = feed?.get(heard);
      const line = copy ? spokenLine(copy) : '';
      if (!copy) heard = null;
      if (line !== said) setSpoken((said = line));
    };
    return store.useApp.subscribe(follow);
  }, [threadId, me]);
  return spoken;
}
