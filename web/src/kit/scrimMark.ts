// The scrim loader marks its life so that the window replacing it carries on its entrance instead
// of starting over: a loader shown 40 ms has the card start 40 ms into its animation.
const HANDOVER_MS = 100;
const MAX_INTO_MS = 200;

let life: { from: number; to: number | null } | null = null;

export const scrimLoaderStarted = (): void => void (life = { from: performance.now(), to: null });
export const scrimLoaderEnded = (): void => {
  if (life) life.to = performance.now();
};

/** How far into its entrance a window starts: 0 with no loader just before it, else the loader's time. */
export function entranceOffset(now = performance.now()): number {
  // The window usually renders in the same update that removes the loader, before it ends.
  const end = life?.to ?? now;
  if (!life || now - end > HANDOVER_MS) return 0;
  const shown = end - life.from;
  life = null;
  return Math.min(MAX_INTO_MS, Math.round(shown));
}
