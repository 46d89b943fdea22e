// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { useSharedGuilds, resetSharedGuilds, markClosedDm, loadSharedGuilds } from './sharedGuilds';

setupRestStub();

let retryAfter: string | null = null;
beforeEach(() => {
  resetSharedGuilds();
  retryAfter = null;
  // Retries of a read without an answer then wait exactly 300 + 900 ms.
  vi.spyOn(Math, 'random').mockReturnValue(0.5);
  const stubbed = fetch;
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    const response = await stubbed(url, init);
    if (retryAfter === null) return response;
    return new Response(await response.text(), { status: response.status, headers: { 'content-type': 'application/json', 'retry-after': retryAfter } });
  });
});

const state = () => useSharedGuilds.getState();
const asked = () => rest.fetches.map((call) => call.url);

describe('shared servers', () => {
  it('keeps the list with the service server and the may-message flag; people being looked up are shown', async () => {
    rest.answer = () => ({ status: 200, body: { guildIds: ['g1'], canDm: true, serviceGuildId: 'official' } });
    const lookup = loadSharedGuilds('u1');
    expect(state().loading.has('u1')).toBe(true);
    await lookup;
    expect(state()).toMatchObject({ lists: { u1: ['g1', 'official'] }, флаги: { u1: true } });
    expect(state().loading.size).toBe(0);
    expect(asked()).toEqual(['/api/users/u1/shared-guilds']);
  });

  it.each([
    { name: 'an answer', answer: { status: 200, body: { guildIds: [] } }, retries: 0, again: 5000 },
    { name: 'no answer', answer: { status: 0 }, retries: 1200, again: 10_000 },
    { name: 'a refusal', answer: { status: 404, body: { error: 'not-found' } }, retries: 0, again: 60_000 },
    { name: 'an unreadable answer', answer: { status: 200, body: { guildIds: 'g1' } }, retries: 0, again: 60_000 },
  ])('after $name the person is asked again after $again ms', async ({ answer, retries, again }) => {
    rest.answer = () => answer;
    const lookup = loadSharedGuilds('u1');
    await vi.advanceTimersByTimeAsync(retries);
    await lookup;
    rest.fetches = [];
    await vi.advanceTimersByTimeAsync(again - 1);
    await loadSharedGuilds('u1');
    expect(asked()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    const second = loadSharedGuilds('u1');
    await vi.advanceTimersByTimeAsync(retries);
    await second;
    expect(asked()).not.toHaveLength(0);
  });

  it('a 429 with retry-after 900 s pauses every lookup for 600 s', async () => {
    rest.answer = () => ({ status: 429, body: { error: 'rate' } });
    retryAfter = '900';
    await loadSharedGuilds('u1');
    retryAfter = null;
    rest.answer = () => ({ status: 200, body: { guildIds: [] } });
    await vi.advanceTimersByTimeAsync(599_999);
    await loadSharedGuilds('u2');
    expect(asked()).toEqual(['/api/users/u1/shared-guilds']);
    await vi.advanceTimersByTimeAsync(1);
    await loadSharedGuilds('u2');
    expect(asked()).toEqual(['/api/users/u1/shared-guilds', '/api/users/u2/shared-guilds']);
  });

  it('a 429 without a wait pauses everyone for 60 s', async () => {
    rest.answer = () => ({ status: 429 });
    await loadSharedGuilds('u1');
    await vi.advanceTimersByTimeAsync(59_999);
    await loadSharedGuilds('u2');
    expect(asked()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await loadSharedGuilds('u2');
    expect(asked()).toHaveLength(2);
  });

  it('keeps at most 300 people, the least recently set dropped first', async () => {
    rest.answer = () => ({ status: 200, body: { guildIds: ['g1'] } });
    for (let n = 0; n <= 300; n += 1) await loadSharedGuilds(`u${n}`);
    expect(Object.keys(state().lists)).toHaveLength(300);
    expect(state().lists.u0).toBeUndefined();
    expect(state().lists.u300).toEqual(['g1']);
  });

  it('a closed direct message marks the person; another account starts empty', async () => {
    markClosedDm('u1');
    expect(state().флаги).toEqual({ u1: false });
    useSession.setState({ user: { ...useSession.getState().user!, steamId64: `${ME.slice(0, -1)}9` } });
    rest.answer = () => ({ status: 200, body: { guildIds: [] } });
    await loadSharedGuilds('u2');
    expect(state().флаги).toEqual({});
    expect(state().lists).toEqual({ u2: [] });
  });
});
