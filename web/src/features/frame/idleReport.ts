// The user is idle after five minutes away (the system's idle time in the desktop shell, the page's
// own activity elsewhere); the gateway hears each change.
import { watchIdle } from '../../services/desktop/idleWatch';
import * as store from '../../store';

export function reportIdleness(): () => void {
  let idle = false;
  return watchIdle((next) => {
    if (next === idle) return;
    idle = next;
    store.sendFrame({ t: 'presence:idle', d: { idle } });
  });
}
