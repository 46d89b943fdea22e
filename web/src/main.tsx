// The entry module: buffers early errors for the desktop log, clears the static page content and
// hands over to the router.
import './shared/schemaMode';
import { isDesktopShell } from './services/bridge/nativeBridge';
import { routePage } from './app/router/routePage';

const EARLY_LIMIT = 20;

function isOverlayPage(): boolean {
  return location.pathname === '/overlay' || (location.pathname === '/index.html' && location.search === '?overlay=1');
}

if (isDesktopShell() && !isOverlayPage()) {
  const early: Event[] = [];
  const collect = (event: Event) => {
    if (early.length < EARLY_LIMIT) early.push(event);
  };
  window.addEventListener('error', collect);
  window.addEventListener('unhandledrejection', collect);
  import('./services/desktopLog/desktopLog')
    .then(({ поставитьМостЖурнала }) => {
      window.removeEventListener('error', collect);
      window.removeEventListener('unhandledrejection', collect);
      поставитьМостЖурнала(early);
    })
    .catch(() => undefined);
}

document.getElementById('qz-static')?.remove();
void routePage();
