// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { useEmojiCatalogue, parseCatalogue, reactionEmoji, textEmoji } from './emojiCatalogue';
import { ME, rest, setupRestStub } from '../core/restStubForTests';

setupRestStub();

const emoji = (id: string, name = 'kot') => ({ id, name, url: `/uploads/${id}.webp` });
const catalogue = { серверы: [{ guildId: 'g1', guildName: 'Сервер', icon: null, emoji: [emoji('abcdefgh1'), emoji('abcdefgh2', 'pes')] }], внешние: true };
const store = () => useEmojiCatalogue.getState();

beforeEach(() => store().reset());

describe('external emoji catalogue', () => {
  it('bad servers and emoji are dropped one by one', () => {
    const parsed = parseCatalogue({
      серверы: [
        { guildId: 'g1', guildName: 'С', icon: null, emoji: [emoji('e1'), emoji('e2', 'Кот'), emoji('e3', 'x'), { id: '', name: 'ok', url: '/u' }, emoji('e4', 'ok_2')] },
        { guildId: '', guildName: 'Без номера', icon: null, emoji: [] },
        { guildId: 'g3', guildName: 'Длинный'.repeat(40), icon: null, emoji: [] },
        { guildId: 'g4', guildName: 'С', icon: 'i'.repeat(2049), emoji: [] },
      ],
      внешние: false,
    });
    expect(parsed).toEqual({ серверы: [{ guildId: 'g1', guildName: 'С', icon: null, emoji: [emoji('e1'), emoji('e4', 'ok_2')] }], внешние: false });
    expect(parseCatalogue({ серверы: {}, внешние: true })).toBeNull();
  });

  it('is asked again only after 6 s unless forced; one request at a time', async () => {
    rest.answer = () => ({ status: 200, body: catalogue });
    const [first, same] = await Promise.all([store().загрузить(), store().загрузить()]);
    expect(first).toEqual(catalogue);
    expect(same).toBe(first);
    await vi.advanceTimersByTimeAsync(5999);
    await store().загрузить();
    expect(rest.fetches).toHaveLength(1);
    await store().загрузить(true);
    expect(rest.fetches).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(6000);
    await store().загрузить();
    expect(rest.fetches).toHaveLength(3);
  });

  it('a failed request keeps the known catalogue', async () => {
    rest.answer = () => ({ status: 200, body: catalogue });
    await store().загрузить();
    rest.answer = () => ({ status: 500 });
    expect(await store().загрузить(true)).toEqual(catalogue);
  });

  it('resolves the custom emoji of a text and of a reaction', async () => {
    rest.answer = () => ({ status: 200, body: catalogue });
    await store().загрузить();
    expect(textEmoji('<:kot:abcdefgh1> и <:x:zzzzzzzz9> <:pes:abcdefgh2>')).toEqual({
      abcdefgh1: { name: 'kot', url: '/uploads/abcdefgh1.webp' },
      abcdefgh2: { name: 'pes', url: '/uploads/abcdefgh2.webp' },
    });
    expect(textEmoji('просто текст')).toBeNull();
    expect(reactionEmoji('<a:kot:abcdefgh1>', null)).toEqual({ abcdefgh1: { name: 'kot', url: '/uploads/abcdefgh1.webp' } });
    expect(reactionEmoji('<:kot:abcdefgh1>', { abcdefgh1: {} })).toBeNull();
    expect(reactionEmoji('👍', null)).toBeNull();
  });

  it('another account does not see the previous catalogue', async () => {
    rest.answer = () => ({ status: 200, body: catalogue });
    await store().загрузить();
    useSession.setState({ user: { ...useSession.getState().user!, steamId64: `${ME.slice(0, -1)}9` } });
    expect(textEmoji('<:kot:abcdefgh1>')).toBeNull();
  });
});
