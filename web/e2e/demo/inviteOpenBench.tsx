// A build-time page: the invite window and the forward window opened over the same 1,000 friends
// and 200 conversations, in a real browser's layout. bench/web-invite-open.mjs drives it; never shipped.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import { ForwardModal } from '../../src/features/chat/forward/ForwardModal';
import { InviteModal } from '../../src/features/guildInvite/InviteModal';
import { sessionCore } from '../../src/services/session/sessionCore';
import { useSession } from '../../src/services/session/useSession';
import type { Message } from '../../src/store';
import { useApp } from '../../src/store/core/useApp';

const ME = '76561198000000001';
const FRIENDS = 1000;
const CONVERSATIONS = 200;
// Answers never come: the measure is the window's first paint.
window.fetch = (() => new Promise(() => undefined)) as typeof fetch;

let seed = 53;
const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
const id = (n: number) => `7656119801${String(n).padStart(7, '0')}`;
const person = (n: number) => ({ steamId64: id(n), name: `Человек ${n} ${Math.floor(random() * 1e6)}`, avatar: null, nickname: null });
const friends = Array.from({ length: FRIENDS }, (_, n) => ({ ...person(n), online: random() < 0.4 }));
const dms = Array.from({ length: CONVERSATIONS }, (_, n) => {
  const group = n % 4 === 0;
  const members = group ? [person(FRIENDS + 3 * n), person(FRIENDS + 3 * n + 1), person(n)] : [person(FRIENDS + 3 * n)];
  return {
    id: `dm${n}`,
    type: group ? 'group' : 'dm',
    name: group ? `Группа ${n}` : null,
    icon: null,
    createdBy: ME,
    members: [{ steamId64: ME, name: 'Алиса', avatar: null, nickname: null }, ...members],
    lastMessage: null,
    createdAt: new Date(1_700_000_000_000 + n * 60_000).toISOString(),
  };
});
const message = { id: '17000000000000001', channelId: 'c1', authorId: ME, authorName: 'Алиса', content: 'привет', attachments: [], reactions: [], replyTo: null, createdAt: '2026-12-01T10:00:00Z' } as unknown as Message;

sessionCore.lifetime = Object.freeze({ epoch: sessionCore.epoch, actor: ME });
useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
useApp.setState({
  friends,
  dms: dms as never,
  guild: { id: 'g1', name: 'Клуб', ownerId: ME, me: { permissions: 0, owner: true, topRole: 0 }, members: [], roles: [], channels: [{ id: 'c1', name: 'общий', type: 'text' }], categories: [] } as never,
  guilds: [{ id: 'g1', name: 'Клуб' }] as never,
  wsUp: true,
});

const WINDOWS = {
  invite: { node: () => <InviteModal guildId="g1" onClose={() => undefined} />, ready: '.guild-invite-modal' },
  forward: { node: () => <ForwardModal message={message} onClose={() => undefined} />, ready: '.forward-modal' },
};
type Kind = keyof typeof WINDOWS;

const root = createRoot(document.getElementById('bench')!);
// A frame's animation callbacks run before its style, layout and paint; a task queued from one runs after them.
const afterPaint = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));

/** One opening: the time of the render and its commit, then to the frame painted with it; the window is closed after. */
async function open(kind: Kind): Promise<{ render: number; paint: number; elements: number }> {
  const { node, ready } = WINDOWS[kind];
  await afterPaint();
  const start = performance.now();
  flushSync(() => root.render(node()));
  const rendered = performance.now();
  const shown = document.querySelector(ready);
  if (!shown) throw new Error(`the window did not draw ${ready}`);
  await afterPaint();
  const painted = performance.now();
  const elements = shown.querySelectorAll('*').length;
  flushSync(() => root.render(<></>));
  return { render: rendered - start, paint: painted - start, elements };
}

declare global {
  interface Window {
    openWindow(kind: Kind): ReturnType<typeof open>;
  }
}

window.openWindow = open;
document.documentElement.dataset.benchReady = '';
