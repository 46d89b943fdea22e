// Effects a burst of frames would repeat once per frame (a system notice under one tag, the taskbar
// flash): while frames are applied together, only the last of each key runs, once they are in.
type Held = { effect: () => void; order: number };

// Keyed by kind, then by what it is about (a channel), so that a frame builds no key text. Each
// entry is overwritten in place: deleting and adding a key per frame leaves the map a hole each
// time, and it rebuilds itself every few frames.
let held: Map<string, Map<string, Held>> | null = null;
let order = 0;

/** Runs `effect` now, or after the frames being applied, replacing an earlier one of the same kind
 *  about the same thing. */
export function afterFrames(kind: string, effect: () => void, about = ''): void {
  if (!held) return effect();
  order += 1;
  let ofKind = held.get(kind);
  if (!ofKind) held.set(kind, (ofKind = new Map()));
  const entry = ofKind.get(about);
  if (!entry) ofKind.set(about, { effect, order });
  else {
    entry.effect = effect;
    entry.order = order;
  }
}

/** Applies `frames` with the effects of `afterFrames` held, then runs the last of each key in the
 *  order their last ones were asked for. */
export function holdingEffects(frames: () => void): void {
  if (held) return frames();
  held = new Map();
  try {
    frames();
  } finally {
    const effects = [...held.values()].flatMap((ofKind) => [...ofKind.values()]).sort((a, b) => a.order - b.order);
    held = null;
    for (const { effect } of effects) {
      try {
        effect();
      } catch (error) {
        console.error('[кадры] действие после пачки не удалось', error);
      }
    }
  }
}
