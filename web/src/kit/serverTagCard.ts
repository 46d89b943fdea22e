// Which server's profile card is open from a server tag, and where it is anchored: the focused
// control, else the last pointer position. A second open from the same opener closes it. The tag
// chooser opens here too, for the person signed in when it was asked for, and a worn-tag choice whose
// answer is not known yet is kept here until a check settles it, across closing the chooser.
import { create } from 'zustand';
import { useSession } from '../services/session/useSession';
import type { Rect } from './placement';

export interface ServerTagConfig {
  text: string;
  icon: string;
  color?: string;
  accent?: string;
  letters?: 'tinted' | 'gradient';
  font?: 'гротеск' | 'моно' | 'антиква';
}
export interface ServerTag {
  guildId: string;
  config: ServerTagConfig;
}

interface Opening {
  guildId: string;
  tag: ServerTag | null;
  anchor: Rect;
  opener: Element | null;
}

interface TagChooser {
  account: string;
  serial: number;
}

export interface TagChoiceRequest {
  expectedRevision: number;
  choice: { guildId: string; identityVersion: number } | null;
}
export interface PendingTagChoice {
  actor: string;
  request: TagChoiceRequest;
}

export const useServerTagCard = create<{ opening: Opening | null; tagChooser: TagChooser | null; tagPending: PendingTagChoice | null }>(() => ({ opening: null, tagChooser: null, tagPending: null }));

// Another account, or none, leaves nothing of the last one's card, chooser or pending choice.
let signedInAs = useSession.getState().status === 'in' ? (useSession.getState().user?.steamId64 ?? null) : null;
useSession.subscribe((session) => {
  const now = session.status === 'in' ? (session.user?.steamId64 ?? null) : null;
  if (now === signedInAs) return;
  signedInAs = now;
  useServerTagCard.setState({ opening: null, tagChooser: null, tagPending: null });
});

/** Kept only for the person signed in now; null when refused. */
export function rememberTagChoice(actor: string, request: TagChoiceRequest): PendingTagChoice | null {
  const session = useSession.getState();
  if (session.status !== 'in' || session.user?.steamId64 !== actor) return null;
  const record = { actor, request };
  useServerTagCard.setState({ tagPending: record });
  return record;
}

export function forgetTagChoice(record: PendingTagChoice): void {
  if (useServerTagCard.getState().tagPending === record) useServerTagCard.setState({ tagPending: null });
}

let lastPointer = { x: 0, y: 0 };
if (typeof document !== 'undefined') document.addEventListener('pointerdown', (event) => (lastPointer = { x: event.clientX, y: event.clientY }), true);

const MAX_ID = 128;

export function openServerCard(guildId: string, tag: ServerTag | null = null): void {
  if (guildId.length === 0 || guildId.length > MAX_ID) return;
  const focused = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
  const current = useServerTagCard.getState().opening;
  if (current && focused && current.opener === focused && current.guildId === guildId) return closeServerCard();
  const box = focused?.getBoundingClientRect();
  const anchor = box ? { left: box.left, top: box.top, width: box.width, height: box.height } : { left: lastPointer.x, top: lastPointer.y, width: 0, height: 0 };
  useServerTagCard.setState({ opening: { guildId, tag, anchor, opener: focused } });
}

export const closeServerCard = (): void => useServerTagCard.setState({ opening: null });

let chooserSerial = 0;

/** Nothing opens without someone signed in. */
export function openTagChooser(): void {
  const account = useSession.getState().user?.steamId64;
  if (!account) return;
  chooserSerial += 1;
  useServerTagCard.setState({ tagChooser: { account, serial: chooserSerial } });
}

export const closeTagChooser = (): void => useServerTagCard.setState({ tagChooser: null });

/** The chooser counts only while the person it was opened for is still signed in. */
export const tagChooserFor = (chooser: TagChooser | null, account: string | undefined): TagChooser | null => (chooser && chooser.account === account ? chooser : null);
