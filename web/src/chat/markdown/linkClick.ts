// What a click on a link in message text does: profile cards and routes open in place, outside
// addresses go to the system browser in the desktop shell and to a new tab in a plain browser.
import type { MouseEvent } from 'react';
import { emitQuietly, inShell } from '../../bridge/nativeBridge';
import { notice } from '../../kit/notice';
import { navigateWithin } from '../../router/navigate';
import { internalRoute, profileLinkId } from './internalRoute';
import { safeHref } from './safeAddress';

export const ТЕКСТ_ССЫЛКА_НЕ_ОТКРЫЛАСЬ = 'Не удалось открыть ссылку. Попробуйте ещё раз.';

export function handleLinkClick(event: MouseEvent<HTMLElement>, address: string, onProfileLink?: (userId: string) => void): void {
  event.stopPropagation();
  if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
  const safe = safeHref(address);
  if (safe === null) {
    event.preventDefault();
    return;
  }
  const profile = onProfileLink ? profileLinkId(safe) : null;
  if (profile !== null && onProfileLink) {
    event.preventDefault();
    onProfileLink(profile);
    return;
  }
  if (internalRoute(safe)) {
    event.preventDefault();
    try {
      const url = new URL(safe);
      navigateWithin(url.pathname + url.search);
    } catch {
      notice(ТЕКСТ_ССЫЛКА_НЕ_ОТКРЫЛАСЬ, 'ссылка', 'отказ');
    }
    return;
  }
  if (inShell()) {
    event.preventDefault();
    emitQuietly('open-external', safe);
  }
}
