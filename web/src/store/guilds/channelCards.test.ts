// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChannelCards, узнатьКанал } from './channelCards';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();
beforeEach(() => resetChannelCards());

// The client retries 502-504 and lost connections after short pauses.
async function look(channelId: string): Promise<void> {
  const running = узнатьКанал(channelId);
  await vi.runAllTimersAsync();
  await running;
}

const card = { id: 'c9', name: 'новости', type: 'text', guildId: 'g9', guildName: 'Соседи', guildIcon: null };

describe('foreign channel cards', () => {
  it.each([
    { answer: { status: 200, body: card }, kept: card, asksAgain: false },
    { answer: { status: 200, body: { ...card, id: 'c8' } }, kept: null, asksAgain: false },
    { answer: { status: 404, body: { error: 'not-found' } }, kept: null, asksAgain: false },
    { answer: { status: 429, body: {} }, kept: undefined, asksAgain: true },
    { answer: { status: 503, body: {} }, kept: undefined, asksAgain: true },
    { answer: { status: 0 }, kept: undefined, asksAgain: true },
  ])('answer $answer.status keeps $kept; asked again: $asksAgain', async ({ answer, kept, asksAgain }) => {
    rest.answer = () => answer;
    await look('c9');
    const first = rest.fetches.length;
    expect(app().каналыЧужие.c9).toEqual(kept);
    await look('c9');
    expect(rest.fetches.length > first).toBe(asksAgain);
    expect(rest.fetches.every((call) => call.url === '/api/channels/c9/card')).toBe(true);
  });

  it('asks nothing for channels of the open guild or ids of the wrong form', async () => {
    setApp({ guild: { id: 'g1', channels: [{ id: 'c1' }] } as never });
    await узнатьКанал('c1');
    await узнатьКанал('../me');
    expect(rest.fetches).toEqual([]);
  });

  it('keeps at most 300 channels, the oldest dropped first', async () => {
    rest.answer = (url) => ({ status: 404, body: { error: url } });
    for (let n = 0; n < 301; n += 1) await узнатьКанал(`k${n}`);
    expect(Object.keys(app().каналыЧужие)).toHaveLength(300);
    expect(app().каналыЧужие).not.toHaveProperty('k0');
  });
});
