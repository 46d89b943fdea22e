import { describe, expect, it } from 'vitest';
import { channelThreads, threadRowLabel } from './channelThreads';

const thread = (id: string, lastMessageId: string, extra: { parentId?: string; archived?: boolean } = {}) => ({ id, name: `Ветка ${id}`, parentId: 'c1', lastMessageId, ...extra });

describe('threads under a text channel', () => {
  it('lists the user’s live threads of the channel, newest message first, five and the count of the rest', () => {
    const all = {
      a: thread('a', '9'),
      b: thread('b', '100000000000000000010'),
      c: thread('c', '100000000000000000002'),
      d: thread('d', '50'),
      e: thread('e', '60'),
      f: thread('f', '70'),
      g: thread('g', '80'),
      gone: thread('gone', '999', { archived: true }),
      other: thread('other', '999', { parentId: 'c2' }),
      notMine: thread('notMine', '999'),
    };
    const listed = channelThreads(all, ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'gone', 'other', 'missing'], 'c1');
    expect(listed.shown.map((item) => item.id)).toEqual(['b', 'c', 'g', 'f', 'e']);
    expect(listed.more).toBe(2);
    expect(channelThreads(all, [], 'c1')).toEqual({ shown: [], more: 0 });
  });

  it('reads the thread, its channel and what waits in it', () => {
    expect(threadRowLabel({ name: 'Кино' }, 'общий', false, false)).toBe('Ветка «Кино» в канале #общий');
    expect(threadRowLabel({ name: 'Кино' }, 'общий', true, true)).toBe('Ветка «Кино» в канале #общий, непрочитанные, есть упоминание');
  });
});
