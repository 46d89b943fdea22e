// Throughput of the gateway dispatch into the stores, and of history merging at 10,000 messages.
// Run by bench/web-dispatch.sh.
import { bench, describe } from 'vitest';
import { loadWireValidation } from '../shared/wireValidation';
import { useSession } from '../session/useSession';
import { onEvent } from './dispatch';
import { слитьПоследнюю, слитьСтарую, слитьПоНомерам, вставитьВЛенту } from './feed';
import { receiveMessage } from './receiveMessage';
import type { Message } from './types';
import { initialAppState, useApp } from './useApp';

const FRAMES = 10_000;
const CHANNELS = 20;
await loadWireValidation();
useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } });

const wire = (n: number, channel = `c${n % CHANNELS}`) => ({
  id: String(1_700_000_000_000_000 + n),
  channelId: channel,
  authorId: '76561198000000002',
  authorName: 'Борис',
  content: `сообщение номер ${n} с **разметкой** и ссылкой https://example.com/a/b`,
  createdAt: new Date(Date.UTC(2026, 0, 1) + n * 1000).toISOString(),
});

function mixedFrames(count: number) {
  const frames = [];
  for (let n = 0; n < count; n += 1) {
    const kind = n % 10;
    if (kind < 6) frames.push({ t: 'msg:new', d: { message: wire(n), guildId: 'g1' } });
    else if (kind === 6) frames.push({ t: 'typing', d: { channelId: `c${n % CHANNELS}`, user: { id: `u${n % 50}`, name: 'Кто-то' } } });
    else if (kind === 7) frames.push({ t: 'react:update', d: { channelId: `c${(n - 1) % CHANNELS}`, messageId: String(1_700_000_000_000_000 + n - 1), rev: String(n), reactions: [{ emoji: '👍', count: 2 }], mine: [] } });
    else if (kind === 8) frames.push({ t: 'read', d: { channelId: `c${n % CHANNELS}`, at: new Date().toISOString() } });
    else frames.push({ t: 'presence', d: { userId: `u${n % 50}`, online: n % 20 !== 9 } });
  }
  return frames;
}

const frames = mixedFrames(FRAMES);
const messageFrames = Array.from({ length: FRAMES }, (_, n) => ({ t: 'msg:new', d: { message: wire(n, 'c0') } }));

function freshStore() {
  useApp.setState({ ...initialAppState(), messages: Object.fromEntries(Array.from({ length: CHANNELS }, (_, i) => [`c${i}`, []])) });
}

describe(`dispatch of ${FRAMES} frames (one run = ${FRAMES} frames)`, () => {
  bench('mixed frames over 20 held channels', () => {
    freshStore();
    for (const frame of frames) onEvent(frame);
  }, { setup: freshStore, iterations: 5 });

  bench('msg:new into one channel whose history is being read (feed grows to 10,000)', () => {
    freshStore();
    useApp.setState({ читаетИсторию: 'c0' });
    for (const frame of messageFrames) onEvent(frame);
  }, { iterations: 3 });
});

const history: Message[] = Array.from({ length: 10_000 }, (_, n) => receiveMessage(wire(n, 'c0')));
const latestPage = history.slice(-50).map((message) => ({ ...message, content: `${message.content} (правка)` }));
const olderPages = Array.from({ length: 200 }, (_, page) => history.slice(page * 50, page * 50 + 50));

describe('history merging at 10,000 messages', () => {
  bench('latest page into a 10,000-message feed', () => {
    слитьПоследнюю(history, latestPage);
  });
  bench('200 older pages prepended one by one up to 10,000', () => {
    let feed: Message[] = [];
    for (let page = olderPages.length - 1; page >= 0; page -= 1) feed = слитьСтарую(feed, olderPages[page]).feed;
  }, { iterations: 5 });
  bench('a 10,000-message window merged by id into a 10,000-message feed', () => {
    слитьПоНомерам(history, history);
  });
  bench('one out-of-order message inserted into 10,000', () => {
    вставитьВЛенту(history, { ...history[5000], id: '1699999999999999999' });
  });
});
