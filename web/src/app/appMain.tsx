// The application module: waits for the token, the service origin and the account vault, then
// draws the root.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { loadAppToken } from '../services/api/appTokenBridge';
import { probeApiOrigin } from '../services/api/serviceOrigins';
import { loadShellVault } from '../services/bridge/shellVault';
import { isDesktopShell } from '../services/bridge/nativeBridge';
import { registerServiceWorker } from '../services/push/workerRegistration';
import { takeBotLinkFromAddress } from '../features/bots/consent/botLinkEntry';
import { watchSiteUpdate } from '../features/updates/siteUpdate';
import { useSession } from '../services/session/useSession';
import { AppRoot } from './AppRoot';
import { CrashScreen } from '../kit/CrashScreen';
import { startHologramGlint } from './hologramGlint';
import { watchOtherTabs } from './otherTabs';
import { startOverlayBridgeOnSignIn } from './overlayBridgeStart';
import './app.css';

declare global {
  interface Window {
    __quoval?: unknown;
  }
}

function exposeDevelopmentHandle(): void {
  const { protocol, hostname } = location;
  if ((protocol === 'http:' || protocol === 'https:') && (hostname === 'localhost' || hostname === '127.0.0.1')) {
    window.__quoval = { session: useSession };
  }
}

async function start(): Promise<void> {
  // A bot link on the address is kept before the router reads the address.
  takeBotLinkFromAddress();
  watchOtherTabs();
  startHologramGlint();
  if (isDesktopShell()) startOverlayBridgeOnSignIn();
  registerServiceWorker();
  // The site takes a new version at a quiet moment even where the title bar with its button is not drawn.
  if (!isDesktopShell()) watchSiteUpdate();
  await Promise.all([loadAppToken(), probeApiOrigin(), loadShellVault()]);
  exposeDevelopmentHandle();
  const root = document.getElementById('root');
  if (!root) return;
  createRoot(root).render(
    <StrictMode>
      <CrashScreen>
        <AppRoot />
      </CrashScreen>
    </StrictMode>,
  );
}

void start();
