// Effects a burst of frames would repeat once per frame (a system notice under one tag, the taskbar
// flash): while frames are applied together, only the last of each key runs, once they are in.
let held: Map<string, () => void> | null = null;

/** Runs `effect` now, or after the frames being applied, replacing an earlier one of the same key. */
export function afterFrames(key: string, effect: () => void): void {
  if (!held) return effect();
  held.delete(key);
  held.set(key, effect);
}

/** Applies `frames` with the effects of `afterFrames` held, then runs the last of each key in order. */
export function holdingEffects(frames: () => void): void {
  if (held) return frames();
  held = new Map();
  try {
    frames();
  } finally {
    const effects = [...held.values()];
    held = null;
    for (const effect of effects) {
      try {
        effect();
      } catch (error) {
        console.error('[кадры] действие после пачки не удалось', error);
      }
    }
  }
}
