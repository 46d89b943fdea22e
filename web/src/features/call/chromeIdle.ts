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

function keyboardFocusIn(element: HTMLElement): boolean {
  try {
    return element.querySelector(':focus-visible') !== null;
  } catch {
    return false;
  }
}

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
    const check = () => {
      const element = root.current;
      const inside = element !== null && (element.querySelector('.call-head:hover, .call-dock:hover') !== null || keyboardFocusIn(element));
      setShown(chromeShown({ now: Date.now(), lastActivity, foreground: document.hasFocus(), held: held || holds || inside }));
    };
    ACTIVITY.forEach((name) => window.addEventListener(name, touch, true));
    const timer = setInterval(check, CHECK_MS);
    check();
    return () => {
      ACTIVITY.forEach((name) => window.removeEventListener(name, touch, true));
      clearInterval(timer);
    };
  }, [active, held, holds, root]);
  return !active || shown;
}
