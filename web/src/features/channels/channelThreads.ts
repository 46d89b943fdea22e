// The user's threads shown under a text channel: theirs, of that channel, not archived, the one with
// the newest message first; five as rows, the rest behind "ещё N".
export const THREAD_ROWS = 5;

interface Thread {
  id: string;
  parentId: string;
  name: string;
  archived?: boolean;
  lastMessageId?: string | null;
}

// Ids are decimal strings too long for numbers: a longer one is the larger.
const newerFirst = (a: Thread, b: Thread): number => {
  const x = a.lastMessageId ?? '';
  const y = b.lastMessageId ?? '';
  return y.length - x.length || (y < x ? -1 : y > x ? 1 : 0);
};

export function channelThreads<T extends Thread>(threads: Record<string, T>, mine: readonly string[], channelId: string): { shown: T[]; more: number } {
  const listed = mine.flatMap((id) => {
    const thread = threads[id];
    return thread && thread.parentId === channelId && !thread.archived ? [thread] : [];
  });
  listed.sort(newerFirst);
  return { shown: listed.slice(0, THREAD_ROWS), more: Math.max(0, listed.length - THREAD_ROWS) };
}

export function threadRowLabel(thread: { name: string }, channelName: string, unread: boolean, mentioned: boolean): string {
  return `Ветка «${thread.name}» в канале #${channelName}${unread ? ', непрочитанные' : ''}${mentioned ? ', есть упоминание' : ''}`;
}
