// The document's full screen as the stage uses it: entered and left on request, failures only logged,
// and left on the way out only when the stage itself entered it.
import { useCallback, useEffect, useRef, useSyncExternalStore } from 'react';

const subscribe = (listener: () => void) => {
  document.addEventListener('fullscreenchange', listener);
  return () => document.removeEventListener('fullscreenchange', listener);
};
const inFullScreen = () => document.fullscreenElement !== null && document.fullscreenElement !== undefined;

export function useFullScreen(onEnter: () => void): { allowed: boolean; on: boolean; toggle(): void; leaveOwn(): void } {
  const on = useSyncExternalStore(subscribe, inFullScreen);
  const enteredByUs = useRef(false);
  const enter = useRef(onEnter);
  useEffect(() => {
    enter.current = onEnter;
  });
  useEffect(() => {
    if (on) enter.current();
    else enteredByUs.current = false;
  }, [on]);
  const toggle = useCallback(() => {
    if (inFullScreen()) {
      document.exitFullscreen().catch((error: unknown) => console.warn('[звонок] полный экран: выйти не удалось', error));
      return;
    }
    enteredByUs.current = true;
    document.documentElement.requestFullscreen().catch((error: unknown) => {
      enteredByUs.current = false;
      console.warn('[звонок] полный экран: войти не удалось', error);
    });
  }, []);
  const leaveOwn = useCallback(() => {
    if (enteredByUs.current && inFullScreen()) document.exitFullscreen().catch((error: unknown) => console.warn('[звонок] полный экран: выйти не удалось', error));
  }, []);
  useEffect(() => leaveOwn, [leaveOwn]);
  return { allowed: document.fullscreenEnabled === true, on, toggle, leaveOwn };
}
