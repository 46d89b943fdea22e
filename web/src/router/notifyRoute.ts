// The address a clicked notification carries, turned into a place in the client.
import { rememberPlace } from '../session/placeMemory';
import { useSession } from '../session/useSession';
import { разобратьПутьКанала, разобратьПутьСобытия, type MessagePlace } from '../shared/messages';
import { navigateWithin } from './navigate';

export type NotificationTarget =
  | { вид: 'канал'; цель: MessagePlace; path: string }
  | { вид: 'событие'; guildId: string; eventId: string; path: string }
  | { вид: 'дом' }
  | { вид: 'поддержка' }
  | { вид: 'админка' }
  | { вид: 'корень' };

// Only path and query matter; the origin is a fixed stand-in.
const DUMMY_ORIGIN = 'https://notify.invalid';

export function разобратьАдресУведомления(address: unknown): NotificationTarget {
  if (typeof address !== 'string' || !address.startsWith('/') || address.startsWith('//') || address.startsWith('/\\')) return { вид: 'корень' };
  let url: URL;
  try {
    url = new URL(address, DUMMY_ORIGIN);
  } catch {
    return { вид: 'корень' };
  }
  if (url.origin !== DUMMY_ORIGIN) return { вид: 'корень' };
  const path = url.pathname + url.search;
  const канал = разобратьПутьКанала(path);
  if (канал) return { вид: 'канал', цель: канал, path };
  const событие = разобратьПутьСобытия(url.pathname);
  if (событие) return { вид: 'событие', ...событие, path: url.pathname };
  if (url.pathname.replace(/\/+$/, '') === '/channels/@me') return { вид: 'дом' };
  if (url.searchParams.get('support') === '1') return { вид: 'поддержка' };
  if (url.searchParams.get('admin') === '1') return { вид: 'админка' };
  return { вид: 'корень' };
}

/** Opens the place; signed out, a channel or event is kept for after sign-in. */
export async function открытьАдресУведомления(address: string, options: { current?: () => boolean } = {}): Promise<void> {
  if (options.current?.() === false) return;
  const target = разобратьАдресУведомления(address);
  if (useSession.getState().status !== 'in') {
    if (target.вид === 'канал' || target.вид === 'событие') rememberPlace(target.path);
    return;
  }
  // The frame follows channel and home addresses the way it follows the back button.
  if (target.вид === 'канал') navigateWithin(target.path);
  else if (target.вид === 'дом') navigateWithin('/channels/@me');
}
