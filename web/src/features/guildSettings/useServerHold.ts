// A server's settings window with unsaved work stays through every way out that is not its own close:
// a move to another server and a reload or closing of the page ask the same guard the close asks.
import { useEffect, useLayoutEffect, useRef } from 'react';
import * as store from '../../store';

export function useServerHold(mayLeave: () => boolean): void {
  const latest = useRef(mayLeave);
  useLayoutEffect(() => {
    latest.current = mayLeave;
  });
  useEffect(() => {
    const ask = () => latest.current();
    const onUnload = (event: BeforeUnloadEvent) => {
      if (!ask()) event.preventDefault();
    };
    window.addEventListener('beforeunload', onUnload);
    const release = store.holdOnServer(ask);
    return () => {
      release();
      window.removeEventListener('beforeunload', onUnload);
    };
  }, []);
}
