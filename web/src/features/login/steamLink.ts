// The address of the Steam sign-in: the app trip's mark, and where to return once inside when that
// is a path of this very site (another site never rides the sign-in link).
const PROBE_ORIGIN = 'https://own.invalid';

/** The path when it stays on this origin however a browser reads it, else null. */
function ownPath(target: string | null): string | null {
  if (!target?.startsWith('/')) return null;
  try {
    return new URL(target, PROBE_ORIGIN).origin === PROBE_ORIGIN ? target : null;
  } catch {
    return null;
  }
}

export function steamAddress(search: string, appTrip: boolean): string {
  const query = new URLSearchParams();
  if (appTrip) query.set('app', '1');
  const target = ownPath(new URLSearchParams(search).get('continue'));
  if (target) query.set('continue', target);
  const text = query.toString();
  return text ? `/auth/steam?${text}` : '/auth/steam';
}
