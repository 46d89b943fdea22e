// The page's one diagnostics bank, its sending with keepalive, and the page events that flush it:
// going away ends the call's report, going to the background may send one.
import { запрос } from '../../../services/api/apiClient';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { isPhoneHost } from '../../../services/bridge/phoneHost';
import { BUILD_VERSION } from '../../../services/gateway/gatewayAddress';
import { CALL_END_ACTORS } from '../../../shared/wire/voice';
import type { DiagEnvironment, EndWhy } from './callDiag';
import { createCallDiag } from './callDiag';

function engineOf(agent: string): DiagEnvironment['engine'] {
  if (/iPhone|iPad|iPod/.test(agent) || (/Safari\//.test(agent) && !/Chrome|Chromium|Edg\//.test(agent))) return 'webkit';
  if (/Firefox\//.test(agent)) return 'firefox';
  return /Chrome|Chromium|Edg\//.test(agent) ? 'chromium' : 'unknown';
}
function platformOf(agent: string): DiagEnvironment['platform'] {
  if (/Android/.test(agent)) return 'android';
  if (/iPhone|iPad|iPod/.test(agent)) return 'ios';
  if (/Windows/.test(agent)) return 'win';
  if (/Macintosh|Mac OS X/.test(agent)) return 'mac';
  return /Linux|X11/.test(agent) ? 'linux' : 'unknown';
}

export function pageEnvironment(agent = typeof navigator === 'undefined' ? '' : navigator.userAgent): DiagEnvironment {
  return { app: BUILD_VERSION, shell: isDesktopShell() ? 'desktop' : isPhoneHost() ? 'mobile' : 'web', engine: engineOf(agent), platform: platformOf(agent) };
}

export const callDiag = createCallDiag({
  now: () => Date.now(),
  send: (report) => {
    void запрос('/api/voice-diag', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(report), keepalive: true }).catch(() => undefined);
  },
  environment: () => pageEnvironment(),
  randomBytes: (count) => crypto.getRandomValues(new Uint8Array(count)),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
});

let unloading = false;
let installed = false;

/** Whether the page is being unloaded during the current call: the engine then ends with "page". */
export const страницаЗакрываетЗвонок = (): boolean => unloading && callDiag.активен;

export function installDiagPageHooks(): void {
  if (installed || typeof window === 'undefined') return;
  installed = true;
  window.addEventListener('beforeunload', () => (unloading = true));
  window.addEventListener('pageshow', () => (unloading = false));
  window.addEventListener('pagehide', () => callDiag.страницаУходит());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') callDiag.фон();
  });
}

const ACTORS = new Set<string>(CALL_END_ACTORS);
/** How a closed connection ends its report: the page going away, the user's leave with its actor, or else "other". */
export function diagEndOf(reason: string): [EndWhy, string?] {
  if (страницаЗакрываетЗвонок()) return ['page'];
  return ACTORS.has(reason) ? ['leave', reason] : ['other'];
}
