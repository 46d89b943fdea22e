// A build-time page: the server's emoji page and the emoji picker opened over the same 250 emoji
// of the server, in a real browser's layout. bench/web-emoji-page.mjs drives it; never shipped.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import { EmojiPicker } from '../../src/features/chat/emoji/EmojiPicker';
import { EmojiSettings } from '../../src/features/guildSettings/expressions/EmojiSettings';
import { sessionCore } from '../../src/services/session/sessionCore';
import { useSession } from '../../src/services/session/useSession';
import { useApp } from '../../src/store/core/useApp';

const ME = '76561198000000001';
const COUNT = 250;
// Answers never come: the measure is the first paint over what the store holds.
window.fetch = (() => new Promise(() => undefined)) as typeof fetch;

// Each emoji its own small picture, as a server's set is.
const pictureOf = (n: number) => {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 32;
  const context = canvas.getContext('2d')!;
  context.fillStyle = `hsl(${(n * 47) % 360} 60% 55%)`;
  context.fillRect(0, 0, 32, 32);
  return canvas.toDataURL('image/png');
};
const emoji = Array.from({ length: COUNT }, (_, n) => ({ id: `e${n}`, name: `emoji_${String(n).padStart(3, '0')}`, url: pictureOf(n), frozen: false }));

sessionCore.lifetime = Object.freeze({ epoch: sessionCore.epoch, actor: ME });
useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
useApp.setState({
  guild: { id: 'g1', name: 'Клуб', ownerId: ME, me: { permissions: 0, owner: true, topRole: 0 }, members: [], roles: [], channels: [], categories: [] } as never,
  guilds: [{ id: 'g1', name: 'Клуб' }] as never,
  emoji: { g1: emoji },
  emojiMax: { g1: COUNT },
  wsUp: true,
});

const VIEWS = {
  page: { node: () => <EmojiSettings guildId="g1" />, ready: '.ex-list .ex-row' },
  picker: { node: () => <EmojiPicker at={{ x: 40, y: 40 }} guildId="g1" guildName="Клуб" custom={emoji} onPick={() => undefined} onClose={() => undefined} />, ready: '.emoji-picker-cell img' },
};
type Kind = keyof typeof VIEWS;

const root = createRoot(document.getElementById('bench')!);
// A frame's animation callbacks run before its style, layout and paint; a task queued from one runs after them.
const afterPaint = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));

/** One opening: from the render to the frame painted with the server's emoji drawn; closed after. */
async function open(kind: Kind): Promise<{ paint: number; elements: number }> {
  const { node, ready } = VIEWS[kind];
  await afterPaint();
  const start = performance.now();
  flushSync(() => root.render(node()));
  // The picker reads its catalogue first; the opening ends when the server's emoji are drawn.
  while (!document.querySelector(ready)) await new Promise((done) => requestAnimationFrame(done));
  await afterPaint();
  const painted = performance.now();
  // The picker draws into a layer of its own outside the page's root.
  const elements = document.body.querySelectorAll('*').length;
  flushSync(() => root.render(<></>));
  return { paint: painted - start, elements };
}

declare global {
  interface Window {
    openView(kind: Kind): ReturnType<typeof open>;
  }
}

window.openView = open;
document.documentElement.dataset.benchReady = '';
