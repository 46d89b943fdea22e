// What a click on a link in message text does: profile cards, routes and bot links open in place,
// outside addresses go to the system browser in the desktop shell and to a new tab in a plain browser.
import type { MouseEvent } from 'react';
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { openExternal } from '../../../services/desktop/desktopActions';
import { notice } from '../../../kit/notice';
import { openBotLinkInApp } from '../../../services/router/botLinkOpener';
import { navigateWithin } from '../../../services/router/navigate';
import { internalRoute, profileLinkId } from './internalRoute';
import { safeHref } from './safeAddress';

export const LINK_FAILED_TEXT = 'Не удалось открыть ссылку. Попробуйте ещё раз.';

type LinkOpening = { вид: 'нельзя' } | { вид: 'профиль'; id: string } | { вид: 'маршрут'; address: string } | { вид: 'наружу'; address: string };

function openingOf(address: string, onProfileLink?: (userId: string) => void): LinkOpening {
  const safe = safeHref(address);
  if (safe === null) return { вид: 'нельзя' };
  const profile = onProfileLink ? profileLinkId(safe) : null;
  if (profile !== null) return { вид: 'профиль', id: profile };
  return internalRoute(safe) ? { вид: 'маршрут', address: safe } : { вид: 'наружу', address: safe };
}

function openRoute(address: string): void {
  try {
    const url = new URL(address);
    navigateWithin(url.pathname + url.search);
  } catch {
    notice(LINK_FAILED_TEXT, 'ссылка', 'отказ');
  }
}

export function handleLinkClick(event: MouseEvent<HTMLElement>, address: string, onProfileLink?: (userId: string) => void): void {
  event.stopPropagation();
  if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
  const opening = openingOf(address, onProfileLink);
  if (opening.вид === 'нельзя') return event.preventDefault();
  if (opening.вид !== 'профиль' && openBotLinkInApp(opening.address)) return event.preventDefault();
  if (opening.вид === 'профиль') {
    event.preventDefault();
    onProfileLink?.(opening.id);
  } else if (opening.вид === 'маршрут') {
    event.preventDefault();
    openRoute(opening.address);
  } else if (isDesktopShell()) {
    event.preventDefault();
    openExternal(opening.address);
  }
}

/** Opens an address from a menu by the same rules as a click on its link; in a browser, in a new tab. */
export function openAddress(address: string): void {
  const opening = openingOf(address);
  if (opening.вид === 'маршрут') openRoute(opening.address);
  else if (opening.вид === 'наружу') openExternal(opening.address);
}
