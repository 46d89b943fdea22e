// Which desktop build the home sidebar offers a visitor in a plain browser, read from the user agent.
import { publicPageUrl } from '../../services/api/serviceOrigins';

export type VisitorSystem = 'windows' | 'macos' | 'linux' | 'other';

const BUILDS: Partial<Record<VisitorSystem, { name: string; path: string }>> = {
  windows: { name: 'Windows', path: '/download/QUORIN-setup.exe' },
  macos: { name: 'macOS', path: '/download/QUORIN.dmg' },
};

export function visitorSystem(userAgent: string): VisitorSystem {
  if (/Macintosh|Mac OS X/.test(userAgent)) return 'macos';
  if (/Windows NT|Win64|Win32/.test(userAgent)) return 'windows';
  if (/Android/.test(userAgent)) return 'other';
  if (/Linux|X11|CrOS/.test(userAgent)) return 'linux';
  return 'other';
}

export type DownloadOffer = { kind: 'build'; system: string; href: string } | { kind: 'none'; supported: string };

export function downloadOffer(userAgent: string): DownloadOffer {
  const build = BUILDS[visitorSystem(userAgent)];
  if (build) return { kind: 'build', system: build.name, href: publicPageUrl(build.path) };
  return { kind: 'none', supported: Object.values(BUILDS).map((known) => known.name).join(' и ') };
}
