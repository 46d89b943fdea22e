// A build-time page: the expanded call with nine people opened by a click, and an empty dialog of the
// kit opened by a click in the same page, in a real browser's layout. bench/web-call-overlay.mjs
// drives it; never shipped.
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../src/app/app.css';
import '../../src/app/frame.css';
import { DesktopCallOverlay } from '../../src/features/call/overlay/DesktopCallOverlay';
import { Modal } from '../../src/kit/Modal';
import { sessionCore } from '../../src/services/session/sessionCore';
import { useSession } from '../../src/services/session/useSession';
import { useApp } from '../../src/store/core/useApp';
import { useVoice, type Participant } from '../../src/store/voice';

const ME = '76561198000000001';
const GUILD = 'g1';
const ROOM = 'v1';
const PEOPLE = 9;
// Answers never come: the measure is the first paint.
window.fetch = (() => new Promise(() => undefined)) as typeof fetch;

const ids = Array.from({ length: PEOPLE }, (_, n) => (n === 0 ? ME : `7656119801${String(n).padStart(7, '0')}`));
const participants: Participant[] = ids.map((identity, n) => ({ identity, speaking: n === 2, muted: n % 3 === 0, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: n === 0 }));
sessionCore.lifetime = Object.freeze({ epoch: sessionCore.epoch, actor: ME });
useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
useApp.setState({
  guild: { id: GUILD, name: 'Клуб', ownerId: ME, me: { permissions: 0, owner: true, topRole: 0 }, members: [], roles: [], channels: [{ id: ROOM, name: 'Гостиная', type: 'voice' }], categories: [] } as never,
  guilds: [{ id: GUILD, name: 'Клуб' }] as never,
  channelGuild: { [ROOM]: GUILD },
  voiceNames: { [ROOM]: 'Гостиная' },
  voiceStates: { [ROOM]: ids.map((id, n) => ({ id, name: `Человек ${n}`, avatar: null, muted: n % 3 === 0, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false })) },
  wsUp: true,
});
useVoice.setState({ channelId: ROOM, channelName: 'Гостиная', kind: 'channel', connected: true, participants });

const WINDOWS = {
  overlay: (open: boolean, close: () => void) => <DesktopCallOverlay expanded={open} onCollapse={close} />,
  dialog: (open: boolean, close: () => void) =>
    open ? (
      <Modal title="Пусто" onClose={close}>
        {null}
      </Modal>
    ) : null,
};
const READY = { overlay: '.dc-overlay', dialog: '.modal' };
type Kind = keyof typeof WINDOWS;

let kind: Kind = 'overlay';
function Host() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" id="open" onClick={() => setOpen((value) => !value)}>
        открыть
      </button>
      {WINDOWS[kind](open, () => setOpen(false))}
    </>
  );
}

const root = createRoot(document.getElementById('bench')!);
// A frame's animation callbacks run before its style, layout and paint; a task queued from one runs after them.
const afterPaint = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));

/** One opening by a click: to the frame painted with it; then closed by a second click. */
async function open(which: Kind): Promise<{ paint: number; elements: number }> {
  if (which !== kind) {
    kind = which;
    root.render(<Host key={which} />);
  }
  await afterPaint();
  const button = document.getElementById('open')!;
  const start = performance.now();
  // The click's update is committed before its frame, as the page's own clicks are.
  flushSync(() => button.click());
  const shown = document.querySelector(READY[which]);
  if (!shown) throw new Error(`the click did not draw ${READY[which]}`);
  await afterPaint();
  const paint = performance.now() - start;
  const elements = shown.querySelectorAll('*').length;
  flushSync(() => button.click());
  return { paint, elements };
}

declare global {
  interface Window {
    openByClick(kind: Kind): ReturnType<typeof open>;
  }
}

root.render(<Host key={kind} />);
window.openByClick = open;
document.documentElement.dataset.benchReady = '';
