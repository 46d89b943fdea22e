// @vitest-environment jsdom
// Opening the invite window with 1,000 friends and 200 conversations, beside opening the forward
// window over the same people, in the same page and from the same seed. Run by bench/web-invite-open.sh.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { bench, describe } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import type { Message } from '../../store';
import { useApp } from '../../store/core/useApp';
import { ForwardModal } from '../chat/forward/ForwardModal';
import { InviteModal } from './InviteModal';

const ME = '76561198000000001';
const FRIENDS = 1000;
const CONVERSATIONS = 200;
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
globalThis.ResizeObserver = class {
  observe() {}
  disconnect() {}
  unobserve() {}
} as unknown as typeof ResizeObserver;
window.matchMedia = (() => ({ matches: false, addEventListener() {}, removeEventListener() {} })) as unknown as typeof window.matchMedia;
// Answers never come: the measure is the window's first paint.
globalThis.fetch = (() => new Promise(() => undefined)) as typeof fetch;

let seed = 53;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
const id = (n: number) => `7656119801${String(n).padStart(7, '0')}`;
const person = (n: number) => ({ steamId64: id(n), name: `Человек ${n} ${Math.floor(random() * 1e6)}`, avatar: null, nickname: null });
const friends = Array.from({ length: FRIENDS }, (_, n) => ({ ...person(n), online: random() < 0.4 }));
const dms = Array.from({ length: CONVERSATIONS }, (_, n) => {
  const group = n % 4 === 0;
  const members = group ? [person(FRIENDS + 3 * n), person(FRIENDS + 3 * n + 1), person(n)] : [person(FRIENDS + 3 * n)];
  return { id: `dm${n}`, type: group ? 'group' : 'dm', name: group ? `Группа ${n}` : null, icon: null, createdBy: ME, members: [{ steamId64: ME, name: 'Алиса', avatar: null, nickname: null }, ...members], lastMessage: null, createdAt: new Date(1_700_000_000_000 + n * 60_000).toISOString() };
});
const channels = [{ id: 'c1', name: 'общий', type: 'text' }];

sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
useApp.setState({
  friends,
  dms: dms as never,
  guild: { id: 'g1', name: 'Клуб', ownerId: ME, me: { permissions: 0, owner: true, topRole: 0 }, members: [], roles: [], channels, categories: [] } as never,
  guilds: [{ id: 'g1', name: 'Клуб' }] as never,
  wsUp: true,
});
const message = { id: '17000000000000001', channelId: 'c1', authorId: ME, authorName: 'Алиса', content: 'привет', attachments: [], reactions: [], replyTo: null, createdAt: '2026-12-01T10:00:00Z' } as unknown as Message;

function openAndClose(node: React.ReactNode, ready: string) {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(node));
  if (!document.querySelector(ready)) throw new Error(`the window did not paint ${ready}`);
  act(() => root.unmount());
  host.remove();
  document.body.innerHTML = '';
}

describe('opening a window over 1,000 friends and 200 conversations', () => {
  bench('invite window: open to first paint', () => openAndClose(<InviteModal guildId="g1" onClose={() => undefined} />, '.guild-invite-modal'), { time: 3000 });
  bench('forward window: open to first paint', () => openAndClose(<ForwardModal message={message} onClose={() => undefined} />, '.forward-modal'), { time: 3000 });
});
