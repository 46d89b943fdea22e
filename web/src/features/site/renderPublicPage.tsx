// The public site's entry: draws a public page into the root, in the default theme, with its head.
import { IconContext } from '@phosphor-icons/react';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { removeBootSplash } from '../../kit/bootSplash';
import { CrashScreen } from '../../kit/CrashScreen';
import { installOverlayScrollbars } from '../../kit/overlayScrollbars';
import { registerServiceWorker } from '../../services/push/workerRegistration';
import type { PublicMode } from '../../services/router/publicPaths';
import { Download } from './Download';
import { Landing } from './Landing';
import { applyPageMeta } from './pageMeta';
import type { LoadedPage } from './publicPageOf';
import { holdDefaultTheme } from './themeHold';
import './site.css';

// The icon set's own defaults, stated once for the page's whole tree.
const ICONS = { color: 'currentColor', size: '1em', weight: 'regular', mirrored: false } as const;

export function renderPublicPage(kind: PublicMode, loaded: LoadedPage | null): void {
  holdDefaultTheme();
  applyPageMeta(location.pathname);
  installOverlayScrollbars();
  const target = document.getElementById('root');
  if (!target) return;
  const Page: LoadedPage['Page'] = loaded?.Page ?? (kind === 'download' ? Download : Landing);
  createRoot(target).render(
    <StrictMode>
      <CrashScreen>
        <IconContext.Provider value={ICONS}>
          <Page {...(loaded?.props ?? {})} />
        </IconContext.Provider>
      </CrashScreen>
    </StrictMode>,
  );
  requestAnimationFrame(() => removeBootSplash());
  registerServiceWorker();
}
