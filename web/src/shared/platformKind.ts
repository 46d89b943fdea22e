// The user's system as the user agent names it, for texts that point into system settings.
export type PlatformKind = 'macos' | 'windows' | 'linux' | 'иная';

export function platformKind(userAgent: string | null = typeof navigator === 'undefined' ? null : navigator.userAgent): PlatformKind {
  if (userAgent === null) return 'иная';
  if (/Macintosh|Mac OS X/.test(userAgent)) return 'macos';
  if (/Windows NT|Win64|Win32/.test(userAgent)) return 'windows';
  if (/Android/.test(userAgent)) return 'иная';
  if (/Linux|X11|CrOS/.test(userAgent)) return 'linux';
  return 'иная';
}
