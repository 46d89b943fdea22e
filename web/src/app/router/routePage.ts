// Decides which page this load becomes before any heavy module is fetched: the overlay, the public
// site, or the application.
import { api } from '../../services/api/apiClient';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { removeBootSplash } from '../../kit/bootSplash';
import { listenForOverlayState } from '../../features/overlay/overlayState';
import { landingProbe } from '../../services/router/landingProbe';
import { choosePublicMode, isStandalone, readHadSession, type PublicMode } from '../../services/router/publicPaths';

function isOverlayPage(): boolean {
  return location.pathname === '/overlay' || (location.pathname === '/index.html' && location.search === '?overlay=1');
}

function preload(href: string, as: string, type?: string): void {
  const link = document.createElement('link');
  link.rel = 'preload';
  link.href = href;
  link.as = as;
  if (type) link.type = type;
  if (as === 'font') link.crossOrigin = 'anonymous';
  document.head.appendChild(link);
}

function held<T>(load: Promise<T>): Promise<T> {
  // A failed load surfaces only when the page is drawn, through the boot guard.
  load.catch(() => undefined);
  return load;
}

async function showPublicSite(mode: PublicMode): Promise<boolean> {
  const decision = mode === 'landing' ? landingProbe(() => api('/auth/me', { priority: 'high' } as RequestInit)) : Promise.resolve(true);
  preload('/fonts/unbounded-cyrillic.woff2', 'font', 'font/woff2');
  preload('/fonts/unbounded-latin.woff2', 'font', 'font/woff2');
  if (mode === 'landing') preload('/land/3d/headset.webp', 'image', 'image/webp');
  const site = held(import('../../features/site/renderPublicPage'));
  const path = location.pathname;
  const page = mode === 'landing' || mode === 'download' ? null : held(import('../../features/site/publicPageOf').then(({ loadPublicPage }) => loadPublicPage(path)));
  if (!(await decision)) return false;
  const { renderPublicPage } = await site;
  renderPublicPage(mode, page ? await page : null);
  return true;
}

export async function routePage(): Promise<void> {
  if (isOverlayPage()) {
    if (location.pathname === '/index.html') {
      // The host may dispatch the first state while the page module is still on its way.
      listenForOverlayState();
    }
    if (new URLSearchParams(location.search).get('demo') !== 'settings') {
      document.documentElement.setAttribute('data-overlay', '1');
    }
    removeBootSplash(true);
    await import('../../features/overlay/overlayPage');
    return;
  }
  const mode = choosePublicMode({
    pathname: location.pathname,
    hash: location.hash,
    search: location.search,
    protocol: location.protocol,
    hostname: location.hostname,
    standalone: isStandalone(),
    nativeBridge: isDesktopShell(),
    hadSession: readHadSession(),
  });
  if (mode && (await showPublicSite(mode))) return;
  await import('../appMain');
}
