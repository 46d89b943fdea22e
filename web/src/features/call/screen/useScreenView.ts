// Which shared screen the user watches and where: selected, focused in the call view, floating
// (mini or full screen) or attached to a slot, hidden ones, and what the videos measured.
import { create } from 'zustand';

export type SlotKind = 'tile' | 'focus';

export interface ScreenSlot {
  identity: string;
  kind: SlotKind;
  layer: number;
  node: HTMLElement;
}

export interface ScreenViewState {
  selected: string | null;
  focus: string | null;
  stripHidden: boolean;
  floating: null | 'mini' | 'full';
  hidden: string[];
  slots: ScreenSlot[];
  heights: Record<string, number>;
  /** The highest height seen of each share, to tell a lowered picture. */
  bestHeights: Record<string, number>;
  fps: Record<string, number>;
  select(id: string): void;
  focusScreen(id: string): void;
  exitFocus(): void;
  toggleStrip(): void;
  float(id: string, mode: 'mini' | 'full'): void;
  attach(): void;
  hide(id: string): void;
  show(id: string): void;
  register(slot: ScreenSlot): () => void;
  reportHeight(id: string, height: number): void;
  reportFps(id: string, fps: number): void;
  retain(ids: readonly string[]): void;
}

const without = (list: readonly string[], id: string) => list.filter((item) => item !== id);
const keep = <T>(map: Record<string, T>, ids: ReadonlySet<string>): Record<string, T> => Object.fromEntries(Object.entries(map).filter(([id]) => ids.has(id)));

export const useScreenView = create<ScreenViewState>()((set, get) => ({
  selected: null,
  focus: null,
  stripHidden: false,
  floating: null,
  hidden: [],
  slots: [],
  heights: {},
  bestHeights: {},
  fps: {},
  select: (id) => set((state) => ({ selected: id, hidden: without(state.hidden, id) })),
  focusScreen: (id) => set((state) => ({ selected: id, focus: id, floating: null, hidden: without(state.hidden, id) })),
  exitFocus: () => set({ focus: null, stripHidden: false }),
  toggleStrip: () => set((state) => ({ stripHidden: !state.stripHidden })),
  float: (id, mode) => set((state) => ({ selected: id, focus: null, floating: mode, hidden: without(state.hidden, id) })),
  attach: () => set({ floating: null }),
  hide: (id) => set((state) => ({ hidden: state.hidden.includes(id) ? state.hidden : [...state.hidden, id], focus: state.focus === id ? null : state.focus })),
  show: (id) => set((state) => ({ hidden: without(state.hidden, id) })),
  register(slot) {
    set((state) => ({ slots: [...state.slots, slot] }));
    return () => set((state) => ({ slots: state.slots.filter((item) => item !== slot) }));
  },
  reportHeight(id, height) {
    if (get().heights[id] === height) return;
    set((state) => ({ heights: { ...state.heights, [id]: height }, bestHeights: { ...state.bestHeights, [id]: Math.max(height, state.bestHeights[id] ?? 0) } }));
  },
  reportFps(id, fps) {
    if (get().fps[id] !== fps) set((state) => ({ fps: { ...state.fps, [id]: fps } }));
  },
  retain(ids) {
    const kept = new Set(ids);
    set((state) => ({
      hidden: state.hidden.filter((id) => kept.has(id)),
      heights: keep(state.heights, kept),
      bestHeights: keep(state.bestHeights, kept),
      fps: keep(state.fps, kept),
      selected: state.selected !== null && kept.has(state.selected) ? state.selected : null,
      focus: state.focus !== null && kept.has(state.focus) ? state.focus : null,
      ...(kept.size === 0 ? { stripHidden: false, floating: null } : {}),
    }));
  },
}));

/** The slot that hosts a sharer's video: the highest layer × 2 + (1 for a focus), the later one winning a tie. */
export function slotFor(slots: readonly ScreenSlot[], identity: string): ScreenSlot | null {
  let best: ScreenSlot | null = null;
  let bestRank = Number.NEGATIVE_INFINITY;
  for (const slot of slots) {
    if (slot.identity !== identity) continue;
    const rank = slot.layer * 2 + (slot.kind === 'focus' ? 1 : 0);
    if (rank >= bestRank) {
      best = slot;
      bestRank = rank;
    }
  }
  return best;
}
