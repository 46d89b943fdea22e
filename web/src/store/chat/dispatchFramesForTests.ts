// The gateway frames the dispatch benchmarks apply, as the service sends them: the Vitest bench
// (frames.bench.ts) and the bundled one (bench/web-dispatch-turns.mjs) read the same ones.

export const CHANNELS = 20;

/** Who the benchmarks are signed in as: the messages are someone else's. */
export const benchUser = { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } as const;

/** Message `n` as the service sends it, to one of the held channels unless told. */
export const wireMessage = (n: number, channel = `c${n % CHANNELS}`) => ({
  id: String(1_700_000_000_000_000 + n),
  channelId: channel,
  authorId: '76561198000000002',
  authorName: 'Борис',
  content: `сообщение номер ${n} с **разметкой** и ссылкой https://example.com/a/b`,
  createdAt: new Date(Date.UTC(2026, 0, 1) + n * 1000).toISOString(),
});

/** Six new messages in ten frames, then typing, a reaction, a read mark and a presence. */
export function mixedFrames(count: number): { t: string; d: unknown }[] {
  const frames = [];
  for (let n = 0; n < count; n += 1) {
    const kind = n % 10;
    if (kind < 6) frames.push({ t: 'msg:new', d: { message: wireMessage(n), guildId: 'g1' } });
    else if (kind === 6) frames.push({ t: 'typing', d: { channelId: `c${n % CHANNELS}`, user: { id: `u${n % 50}`, name: 'Кто-то' } } });
    else if (kind === 7) frames.push({ t: 'react:update', d: { channelId: `c${(n - 1) % CHANNELS}`, messageId: String(1_700_000_000_000_000 + n - 1), rev: String(n), reactions: [{ emoji: '👍', count: 2 }], mine: [] } });
    else if (kind === 8) frames.push({ t: 'read', d: { channelId: `c${n % CHANNELS}`, at: new Date().toISOString() } });
    else frames.push({ t: 'presence', d: { userId: `u${n % 50}`, online: n % 20 !== 9 } });
  }
  return frames;
}
