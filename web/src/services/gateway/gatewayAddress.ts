// Where the gateway lives: "/ws" on the service origin, with the client, protocol and version marks.
import { apiBase, isShellOrigin } from '../api/serviceOrigins';
import { isDesktopShell, invoke } from '../bridge/nativeBridge';

export const PROTOCOL_VERSION = 3;
const SEMVER = /^\d+\.\d+\.\d+(?:[-+][0-9A-Za-z.-]+)?$/;

let shellVersion: string | null = null;
let versionAsk: Promise<void> | null = null;

declare const __QUORIN_VERSION__: string;
declare const __QUORIN_BUILD_ID__: string;

/** The build's version (web/package.json) and number, shared with the service worker ("/build-id.txt"). */
export const BUILD_ID = __QUORIN_BUILD_ID__;
export const BUILD_VERSION = `${__QUORIN_VERSION__}+${BUILD_ID}`;

/** Asks the shell once for its version; a failed or malformed answer leaves it unknown. */
export function askShellVersion(): Promise<void> {
  versionAsk ??= invoke('plugin:app|version')
    .then((answer) => {
      if (typeof answer === 'string' && SEMVER.test(answer)) shellVersion = answer;
    })
    .catch(() => undefined);
  return versionAsk;
}

/** The shell's version once read, else null. */
export const knownShellVersion = (): string | null => shellVersion;

export function shellVersionKnown(): boolean {
  return shellVersion !== null;
}

function gatewayOrigin(): string {
  if (isShellOrigin() || isDesktopShell()) {
    const base = apiBase();
    if (base !== '') return base.replace(/^http/, 'ws');
  }
  return `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}`;
}

export function gatewayAddress(): string {
  const shell = isDesktopShell();
  const query: string[] = [];
  if (shell) query.push('client=app');
  query.push(`pv=${PROTOCOL_VERSION}`);
  const version = shell ? shellVersion : BUILD_VERSION;
  if (version !== null) query.push(`av=${encodeURIComponent(version)}`);
  return `${gatewayOrigin()}/ws?${query.join('&')}`;
}

export function forgetShellVersion(): void {
  shellVersion = null;
  versionAsk = null;
}
