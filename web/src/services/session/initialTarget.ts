// Where the page was meant to go when it loaded: its own path, or the `continue` of a sign-in link.
import { inviteFromPath } from './pendingInvite';
import { placeFromPath } from './placeMemory';
import { profileIdFromPath } from './profileMemory';

const MAX_QUERY = 1024;

export function initialTarget(pathname: string, search: string): string {
  if (pathname.replace(/\/+$/, '') !== '/login' || search.length > MAX_QUERY) return pathname;
  const target = new URLSearchParams(search).get('continue');
  if (target === null) return pathname;
  const event = placeFromPath(target);
  if (
    target === '/control/' ||
    inviteFromPath(target) !== null ||
    profileIdFromPath(target) !== null ||
    (event !== null && 'eventId' in event)
  ) {
    return target;
  }
  return pathname;
}
