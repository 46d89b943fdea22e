// The expanded call's head and dock hide after a while without the user's hand in the window, unless
// something holds them: an open menu or sheet, the pointer over them, focus inside, or another view.
import { useEffect, useState } from 'react';
import { create } from 'zustand';

export const CHROME_IDLE_MS = 2600;
const CHECK_MS = 400;

/** Views outside the stage (the quality popup, for one) hold the chrome while they are open. */
export const useChromeHolds = create<{ count: number }>(() => ({ count: 0 }));

export function holdChrome(): () => void {
  useChromeHolds.setState((state) => ({ count: state.count + 1 }));
  let released = false;
  return () => {
    if (released) return;
    released = true;
    useChromeHolds.setState((state) => ({ count: state.count - 1 }));
  };
}

export interface ChromeReading {
  now: number;
  lastActivity: number;
  foreground: boolean;
  held: boolean;
}

export const chromeShown = ({ now, lastActivity, foreground, held }: ChromeReading): boolean => held || (foreground && now - lastActivity < CHROME_IDLE_MS);

function keyboardFocused(element: Element): boolean {
  try {
    return element.matches(':focus-visible');
  } catch {
    return false;
  }
}

const CHROME = '.call-head, .call-dock';

const ACTIVITY = ['pointermove', 'pointerdown', 'keydown'] as const;

/**
 * Whether the chrome of `root` shows: checked every 400 ms while `active`; `held` covers the stage's
 * own menus and sheets, the pointer over `chrome` elements and focus inside `root` hold it too.
 */
export function useChromeShown(active: boolean, held: boolean, root: React.RefObject<HTMLElement | null>): boolean {
  const holds = useChromeHolds((state) => state.count > 0);
  const [shown, setShown] = useState(true);
  useEffect(() => {
    if (!active) return;
    let lastActivity = Date.now();
    const touch = () => {
      lastActivity = Date.now();
      setShown(true);
    };
    // The pointer over the head or the dock, and keyboard focus inside, are followed by events, so a check reads flags.
    let over = false;
    let focused = false;
    const element = root.current;
    const onOver = (event: Event) => (over = (event.target as Element).closest?.(CHROME) !== null);
    const onOut = () => (over = false);
    const onFocusIn = (event: Event) => (focused = keyboardFocused(event.target as Element));
    const onFocusOut = () => (focused = false);
    element?.addEventListener('pointerover', onOver);
    element?.addEventListener('pointerleave', onOut);
    element?.addEventListener('focusin', onFocusIn);
    element?.addEventListener('focusout', onFocusOut);
    const check = () => setShown(chromeShown({ now: Date.now(), lastActivity, foreground: document.hasFocus(), held: held || holds || over || focused }));
    ACTIVITY.forEach((name) => window.addEventListener(name, touch, true));
    const timer = setInterval(check, CHECK_MS);
    check();
    return () => {
      ACTIVITY.forEach((name) => window.removeEventListener(name, touch, true));
      element?.removeEventListener('pointerover', onOver);
      element?.removeEventListener('pointerleave', onOut);
      element?.removeEventListener('focusin', onFocusIn);
      element?.removeEventListener('focusout', onFocusOut);
      clearInterval(timer);
    };
  }, [active, held, holds, root]);
  return !active || shown;
}
