// The main window starts the in-game overlay's bridge once someone is signed in; a bridge that does
// not load leaves the overlay unavailable, so its settings are not offered.
import { isMainWindow } from '../services/bridge/nativeBridge';
import { markOverlayBridgeFailed } from '../services/desktop/overlayBridge';
import { useSession, type SessionStatus } from '../services/session/useSession';

type BridgeModule = { запуститьМостОверлея: () => () => void };

export function startOverlayBridgeOnSignIn(load: () => Promise<BridgeModule> = () => import('../features/overlay/overlayMainBridge')): void {
  if (!isMainWindow()) return;
  let started = false;
  const begin = (status: SessionStatus) => {
    if (started || status !== 'in') return;
    started = true;
    unfollow();
    load().then(({ запуститьМостОверлея }) => void запуститьМостОверлея(), markOverlayBridgeFailed);
  };
  const unfollow = useSession.subscribe((state) => begin(state.status));
  begin(useSession.getState().status);
}
