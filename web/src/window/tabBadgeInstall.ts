// Keeps the tab's title and icon current (not inside the desktop shell, whose window has neither).
import { isDesktopShell } from '../services/bridge/nativeBridge';
import { useSession } from '../services/session/useSession';
import * as store from '../store';
import { useVoice } from '../store/voice';
import { iconMark, tabTitle, type IconMark } from './tabBadge';

const BADGE_KEY = 'quoval_tab_badge';

let refresh: (() => void) | null = null;

export function tabBadgeOn(): boolean {
  try {
    return localStorage.getItem(BADGE_KEY) !== '0';
  } catch {
    return true;
  }
}

/** The mark drawn as a small picture: a red disc with the number, or a call handset colour. */
export function markPicture(mark: Exclude<IconMark, null>): string {
  const text = mark === 'call' ? '☎' : mark === 'in-call' ? '●' : mark === 'number-9plus' ? '9+' : mark.slice('number-'.length);
  const fill = mark === 'in-call' ? '#3ba55c' : mark === 'call' ? '#3ba55c' : '#e5484d';
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32"><rect width="32" height="32" rx="8" fill="#1e1f24"/><circle cx="22" cy="22" r="10" fill="${fill}"/><text x="22" y="26.5" font-family="sans-serif" font-size="${text.length > 1 ? 10 : 13}" font-weight="700" fill="#fff" text-anchor="middle">${text}</text></svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

const iconLinks = () => [...document.querySelectorAll<HTMLLinkElement>('link[rel="icon"],link[rel="shortcut icon"]')];

export function installTabBadge(): () => void {
  if (isDesktopShell()) return () => undefined;
  const startTitle = document.title;
  const startIcons = new Map(iconLinks().map((link) => [link, link.href]));
  let shown: { title: string; mark: IconMark } | null = null;

  const restore = () => {
    document.title = startTitle;
    for (const [link, href] of startIcons) link.href = href;
    shown = null;
  };

  const update = () => {
    if (!tabBadgeOn()) {
      if (shown) restore();
      return;
    }
    const state = store.useApp.getState();
    const me = useSession.getState().user?.steamId64 ?? null;
    const title = tabTitle(state, me);
    const mark = iconMark(state, useVoice.getState().connected);
    if (shown && shown.title === title && shown.mark === mark) return;
    document.title = title;
    if (!shown || shown.mark !== mark) {
      const href = mark ? markPicture(mark) : null;
      for (const [link, original] of startIcons) link.href = href ?? original;
    }
    shown = { title, mark };
  };
  update();
  refresh = update;
  const stop = store.useApp.subscribe(update);
  const stopVoice = useVoice.subscribe((voice, before) => voice.connected !== before.connected && update());
  const onStorage = (event: StorageEvent) => event.key === BADGE_KEY && update();
  window.addEventListener('storage', onStorage);
  return () => {
    stop();
    stopVoice();
    window.removeEventListener('storage', onStorage);
    if (refresh === update) refresh = null;
    restore();
  };
}

/** Stores the switch and shows the title as it now reads. */
export function setTabBadge(on: boolean): void {
  try {
    localStorage.setItem(BADGE_KEY, on ? '1' : '0');
  } catch {
    // Storage refused: the title follows what is stored.
  }
  refresh?.();
}
