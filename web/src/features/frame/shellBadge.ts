// Inside the desktop shell: the unread badge on the tray icon and taskbar follows the store, and a
// call that starts ringing flashes the taskbar button.
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { flashTaskbar } from '../../services/desktop/desktopActions';
import { setUnreadBadge } from '../../services/desktop/unreadBadge';
import * as store from '../../store';
import { shellBadgeTotal } from '../../window/tabBadge';

export function installShellBadge(): () => void {
  if (!isDesktopShell()) return () => undefined;
  let ringing = store.useApp.getState().incomingCall !== null;
  const update = () => {
    const state = store.useApp.getState();
    setUnreadBadge(shellBadgeTotal(state));
    const now = state.incomingCall !== null;
    if (now && !ringing) flashTaskbar();
    ringing = now;
  };
  update();
  return store.useApp.subscribe(update);
}
