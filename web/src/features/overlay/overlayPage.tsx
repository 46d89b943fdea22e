// The in-game overlay page: transparent, drawn from the states the host dispatches; it tells the
// host it can draw once its first frame is committed.
import { useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { OverlayLayer } from './OverlayLayer';
import { useOverlayState } from './overlayState';
import { displayOfState } from './stateDisplay';
import './overlayPage.css';

declare global {
  interface Window {
    __quorinOverlayReady?: boolean;
  }
}

const prefersLight = (): boolean => typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: light)').matches;

export function OverlayPage() {
  const state = useOverlayState((held) => held.state);
  useLayoutEffect(() => {
    window.__quorinOverlayReady = true;
  }, []);
  return <div className="ovl-page">{state ? <OverlayLayer display={displayOfState(state, prefersLight())} /> : null}</div>;
}

const root = document.getElementById('root');
if (root) {
  root.setAttribute('data-page', 'overlay');
  createRoot(root).render(<OverlayPage />);
}
