// The system's media controls during a call: the call's name, and buttons that toggle the
// microphone or hang up.
import { resolveApiUrl } from '../../services/api/serviceOrigins';
import type { CallKind } from './state';

type CallAction = 'play' | 'pause' | 'togglemicrophone' | 'hangup' | 'stop';

const ACTIONS: readonly CallAction[] = ['play', 'pause', 'togglemicrophone', 'hangup', 'stop'];
// From the service: the engine takes artwork only from http(s), and the program's page is not.
const ICON = '/icon-192.png';

function session(): MediaSession | null {
  return typeof navigator !== 'undefined' && navigator.mediaSession && typeof MediaMetadata !== 'undefined' ? navigator.mediaSession : null;
}

function handle(target: MediaSession, action: CallAction, handler: MediaSessionActionHandler | null): void {
  try {
    target.setActionHandler(action as MediaSessionAction, handler);
  } catch {
    // An engine without this action keeps the others.
  }
}

export function showCallMediaSession(name: string | null, kind: CallKind, controls: { toggleMute: () => void; hangUp: () => void }): void {
  const target = session();
  if (!target) return;
  target.metadata = new MediaMetadata({
    title: name || 'Разговор',
    artist: kind === 'dm' ? 'Личный звонок' : 'QUORIN',
    album: 'QUORIN',
    artwork: [{ src: resolveApiUrl(ICON), sizes: '192x192', type: 'image/png' }],
  });
  for (const action of ACTIONS) handle(target, action, action === 'hangup' || action === 'stop' ? controls.hangUp : controls.toggleMute);
}

export function hideCallMediaSession(): void {
  const target = session();
  if (!target) return;
  target.metadata = null;
  for (const action of ACTIONS) handle(target, action, null);
}
