// The version line at the foot of the settings rail.
export const BROWSER_VERSION = '0.8.52';
export const BUILD_TIME_MS = 1796139357767;

const buildTime = new Intl.DateTimeFormat('ru', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' });

/** `shellVersion`: undefined in a browser, null in the shell until (or unless) it is read. */
export function versionLine(shellVersion: string | null | undefined): string {
  const label = shellVersion === undefined ? BROWSER_VERSION : (shellVersion ?? 'неизвестна');
  return `Версия ${label} · ${buildTime.format(new Date(BUILD_TIME_MS))}`;
}
