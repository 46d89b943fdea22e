// The user is idle after ten minutes without touching the page; the gateway hears each change.
import * as store from '../../store';

const IDLE_AFTER_MS = 10 * 60_000;
const INPUTS = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart'] as const;

export function reportIdleness(): () => void {
  let idle = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const report = (next: boolean) => {
    if (next === idle) return;
    idle = next;
    store.sendFrame({ t: 'presence:idle', d: { idle } });
  };
  const arm = () => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => report(true), IDLE_AFTER_MS);
  };
  // A moving pointer fires often; once a second is enough to keep the user awake.
  let armedAt = 0;
  const onInput = () => {
    report(false);
    if (performance.now() - armedAt < 1000) return;
    armedAt = performance.now();
    arm();
  };
  for (const name of INPUTS) window.addEventListener(name, onInput, { passive: true, capture: true });
  arm();
  return () => {
    if (timer !== null) clearTimeout(timer);
    for (const name of INPUTS) window.removeEventListener(name, onInput, true);
  };
}
