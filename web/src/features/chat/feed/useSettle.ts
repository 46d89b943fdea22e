// The settle loop after opening or a jump: quiet frames (no scrolling, nothing moved by a pixel) in a
// row end it, or a frame ceiling.
const QUIET_FRAMES = 3;
const FRAME_CEILING = 120;

export interface Sample {
  top: number;
  height: number;
  scrolling: boolean;
}

/** Runs until settled or cancelled; `done` gets "покой" or "потолок". Returns the cancel. */
export function settle(sample: () => Sample | null, done: (why: 'покой' | 'потолок') => void): () => void {
  let frame = 0;
  let quiet = 0;
  let last: Sample | null = null;
  let handle = 0;
  const step = () => {
    const now = sample();
    if (!now) return;
    frame += 1;
    const still = last !== null && !now.scrolling && Math.abs(now.top - last.top) < 1 && Math.abs(now.height - last.height) < 1;
    quiet = still ? quiet + 1 : 0;
    last = now;
    if (quiet >= QUIET_FRAMES) return done('покой');
    if (frame >= FRAME_CEILING) return done('потолок');
    handle = requestAnimationFrame(step);
  };
  handle = requestAnimationFrame(step);
  return () => cancelAnimationFrame(handle);
}
