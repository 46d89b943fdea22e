// Where a dropdown goes: as wide as its anchor within limits, above it when it fits, else below,
// and always inside the viewport by the gap.
export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function dropdownPlacement(anchor: Rect, height: number, viewport: { width: number; height: number }, gap: number, minWidth: number, maxWidth: number) {
  const width = Math.min(maxWidth, Math.max(minWidth, anchor.width));
  const above = anchor.top - gap - height;
  const top = above >= gap ? above : Math.min(anchor.top + anchor.height + gap, viewport.height - gap - height);
  const left = Math.max(gap, Math.min(anchor.left, viewport.width - gap - width));
  return { left, top: Math.max(gap, top), width };
}

/** Keeps items in the order they first appeared while enabled; new ones go after the known ones. */
export function frozenOrder<T>(list: readonly T[], key: (item: T) => string, known: string[], enabled: boolean): { items: T[]; known: string[] } {
  if (!enabled) return { items: [...list], known: list.map(key) };
  const byKey = new Map(list.map((item) => [key(item), item]));
  const kept = known.filter((id) => byKey.has(id));
  const arrived = list.map(key).filter((id) => !kept.includes(id));
  const order = [...kept, ...arrived];
  return { items: order.map((id) => byKey.get(id) as T), known: order };
}

/** An element's box as a plain record, kept after the element re-renders or goes. */
export function rectOf(element: Element): Rect {
  const box = element.getBoundingClientRect();
  return { left: box.left, top: box.top, width: box.width, height: box.height };
}
