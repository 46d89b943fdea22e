// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFrameHandlers, onEvent } from '../session/frames';
import { loadEmoji, resetGuildEmoji, type GuildEmoji } from './guildEmoji';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app } from '../core/useApp';

installFrameHandlers();

setupRestStub();
beforeEach(() => resetGuildEmoji());

const emoji = (id: string, createdAt: string, extra: Record<string, unknown> = {}) => ({ id, name: `e_${id}`, url: `/uploads/${id}.webp`, createdAt, ...extra });
const list = () => app().emoji.g1 as GuildEmoji[];
const emojiCalls = () => rest.fetches.filter((call) => call.url === '/api/guilds/g1/emoji').length;

describe('guild emoji', () => {
  it('loads once, keeps the list without force and drops records that fail their form', async () => {
    rest.answer = () => ({ status: 200, body: { emoji: [emoji('a1', '2026-01-01'), emoji('b2', '2026-01-02', { frozen: 'да' }), { id: 'bad' }], max: 50 } });
    await Promise.all([loadEmoji('g1'), loadEmoji('g1')]);
    await loadEmoji('g1');
    expect(emojiCalls()).toBe(1);
    expect(list().map((item) => [item.id, item.frozen])).toEqual([['a1', false], ['b2', false]]);
    expect(app().emojiMax.g1).toBe(50);
  });

  it('forced reloads closer than 2 s apart wait for the gap and run once', async () => {
    rest.answer = () => ({ status: 200, body: { emoji: [], max: 50 } });
    await loadEmoji('g1');
    onEvent({ t: 'emoji:update', d: { guildId: 'g1' } });
    onEvent({ t: 'emoji:update', d: { guildId: 'g1' } });
    expect(emojiCalls()).toBe(1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(emojiCalls()).toBe(2);
    onEvent({ t: 'emoji:update', d: { guildId: 'g2' } });
    expect(rest.fetches.some((call) => call.url === '/api/guilds/g2/emoji')).toBe(false);
  });

  it('a load left over from before a reset does not free the slot of the newer one', async () => {
    const answers: ((response: Response) => void)[] = [];
    vi.mocked(fetch).mockImplementation((url) => {
      rest.fetches.push({ url: String(url), method: 'GET', body: undefined });
      return new Promise<Response>((resolve) => answers.push(resolve));
    });
    const old = loadEmoji('g1');
    resetGuildEmoji();
    const fresh = loadEmoji('g1');
    answers[0](new Response(JSON.stringify({ emoji: [], max: 50 }), { status: 200 }));
    await old;
    void loadEmoji('g1');
    expect(emojiCalls()).toBe(2);
    answers[1](new Response(JSON.stringify({ emoji: [], max: 50 }), { status: 200 }));
    await fresh;
  });

  it('a lowered limit freezes the newest emoji and a raised one thaws them', async () => {
    rest.answer = () => ({ status: 200, body: { emoji: [emoji('c3', '2026-01-03'), emoji('a1', '2026-01-01'), emoji('b2', '2026-01-02')], max: 50 } });
    await loadEmoji('g1');
    onEvent({ t: 'guild:update', d: { guildId: 'g1', emojiMax: 1 } });
    expect(list().filter((item) => item.frozen).map((item) => item.id)).toEqual(['c3', 'b2']);
    expect(app().emojiMax.g1).toBe(1);
    onEvent({ t: 'guild:update', d: { guildId: 'g1', emojiMax: 3 } });
    expect(list().some((item) => item.frozen)).toBe(false);
  });
});
