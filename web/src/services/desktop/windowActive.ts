// Whether the user looks at this window: visible and focused. Listeners hear the value at start
// and then its changes only.

const isActive = () => document.visibilityState === 'visible' && document.hasFocus();

export function watchWindowActive(listener: (active: boolean) => void): () => void {
  let active = isActive();
  const tell = (next: boolean) => {
    if (next === active) return;
    active = next;
    listener(next);
  };
  const onChange = () => tell(isActive());
  const onHide = () => tell(false);
  window.addEventListener('focus', onChange);
  window.addEventListener('blur', onChange);
  document.addEventListener('visibilitychange', onChange);
  window.addEventListener('pagehide', onHide);
  listener(active);
  return () => {
    window.removeEventListener('focus', onChange);
    window.removeEventListener('blur', onChange);
    document.removeEventListener('visibilitychange', onChange);
    window.removeEventListener('pagehide', onHide);
  };
}
