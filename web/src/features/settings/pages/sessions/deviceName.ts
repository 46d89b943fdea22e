// A session's device as people know it: the program or a browser, and the system it runs in, read
// from the user agent the service recorded.
import type { SessionRow } from '../../../../shared/wire/account';

export type DeviceSystem = 'Windows' | 'macOS' | 'Linux' | 'ChromeOS' | 'Android' | 'iPhone' | 'iPad';

// First match wins: Android and ChromeOS agents also say "Linux", an iPhone's says "Mac OS X".
const SYSTEMS: readonly [RegExp, DeviceSystem][] = [
  [/Android/, 'Android'],
  [/iPhone|iPod/, 'iPhone'],
  [/iPad/, 'iPad'],
  [/CrOS/, 'ChromeOS'],
  [/Windows/, 'Windows'],
  [/Macintosh|Mac OS X|macOS/, 'macOS'],
  [/Linux|X11/, 'Linux'],
];

// Browsers built on Chrome name Chrome too, and Chrome names Safari: the narrower name first.
const BROWSERS: readonly [RegExp, string][] = [
  [/YaBrowser\//, 'Яндекс Браузер'],
  [/Edg(?:e|A|iOS)?\//, 'Edge'],
  [/OPR\/|Opera/, 'Opera'],
  [/Vivaldi\//, 'Vivaldi'],
  [/Firefox\/|FxiOS\//, 'Firefox'],
  [/Chromium\//, 'Chromium'],
  [/Chrome\/|CriOS\//, 'Chrome'],
  [/Safari\//, 'Safari'],
];

const PROGRAM = /QtWebEngine|QUORIN/i;

export const systemOf = (agent: string): DeviceSystem | null => SYSTEMS.find(([pattern]) => pattern.test(agent))?.[1] ?? null;

const inSystem = (system: DeviceSystem) => (system === 'Android' || system === 'iPhone' || system === 'iPad' ? `на ${system}` : `в ${system}`);

/** "QUORIN для Linux", "Chrome в Windows", "Safari на iPhone"; the agent itself when nothing in it is known. */
export function deviceName(row: Pick<SessionRow, 'agent' | 'client'>): string {
  const agent = row.agent?.trim() ?? '';
  const system = systemOf(agent);
  if (row.client === 'app' || PROGRAM.test(agent)) return system ? `QUORIN для ${system}` : 'QUORIN';
  const browser = BROWSERS.find(([pattern]) => pattern.test(agent))?.[1] ?? null;
  if (browser) return system ? `${browser} ${inSystem(system)}` : browser;
  if (system) return `Браузер ${inSystem(system)}`;
  return agent || 'Неизвестное устройство';
}
