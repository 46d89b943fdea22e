// Takes down the boot document's splash once the first screen is committed: no earlier than
// 420 ms after the first contentful paint, so that the splash never just flashes.
const MIN_AFTER_PAINT_MS = 420;
const FADE_MS = 300;
let removing = false;

function firstPaintAt(): number | null {
  try {
    const entry = performance.getEntriesByName('first-contentful-paint')[0];
    return entry ? entry.startTime : null;
  } catch {
    return null;
  }
}

export function removeBootSplash(force = false): void {
  if (removing) return;
  const splash = document.getElementById('boot');
  if (!splash) return;
  removing = true;
  const painted = firstPaintAt();
  const delay = force || painted === null ? 0 : Math.max(0, MIN_AFTER_PAINT_MS - (performance.now() - painted));
  setTimeout(() => {
    splash.setAttribute('data-going', 'true');
    setTimeout(() => splash.remove(), FADE_MS);
  }, delay);
}
