// The small decisions of the feed's scrolling, kept apart from the view so they can be tested.

export const END_THRESHOLD_PX = 80;
/** The space below the last row. */
export const PAD_BOTTOM = 26;

/** Whether the view follows new messages after a user's scroll event. */
export function pinnedAfterScroll(input: { detached: boolean; pinned: boolean; distance: number; top: number; previousTop: number }): boolean {
  if (input.detached) return false;
  if (input.distance >= END_THRESHOLD_PX) return false;
  if (input.top < input.previousTop) return input.pinned && input.distance <= 1;
  if (input.top > input.previousTop) return true;
  return input.pinned;
}

/** Where the first unread row stands against the viewport. */
export function unreadLinePlace(start: number, scrollTop: number, viewport: number): 'выше' | 'ниже' | 'на-экране' {
  if (start + 8 < scrollTop) return 'выше';
  if (start >= scrollTop + viewport) return 'ниже';
  return 'на-экране';
}

/** The row-height estimate's calibration: the median of the rendered rows, adopted once it holds. */
export interface Calibration {
  estimate: number;
  median: number | null;
  streak: number;
  done: boolean;
}

export const freshCalibration = (estimate = 64): Calibration => ({ estimate, median: null, streak: 0, done: false });

export function calibrate(state: Calibration, heights: readonly number[]): Calibration {
  if (state.done) return state;
  const usable = heights.filter((height) => Number.isFinite(height) && height > 0).sort((a, b) => a - b);
  if (usable.length < 5) return state;
  const median = usable[Math.floor(usable.length / 2)];
  if (Math.abs(median - state.estimate) < 4) {
    const streak = state.streak + 1;
    return { ...state, median, streak, done: streak >= 8 };
  }
  if (median === state.median) return { estimate: median, median, streak: 0, done: true };
  return { ...state, median, streak: 0 };
}

/** The "Загружаем историю…" line: shown at once; a fetch longer than 140 ms keeps it until 200 ms after that mark. */
export function historyLineUntil(startedAt: number, endedAt: number): number {
  return endedAt - startedAt > 140 ? Math.max(endedAt, startedAt + 340) : endedAt;
}

/** The rows to draw: the range with its overscan, or, for a feed that follows its end, the last
 *  `endRows` rows and the overscan above them (the range the list reports still stands where the
 *  scroll was before the new rows came). */
export function rowsToDraw(range: { startIndex: number; endIndex: number; overscan: number; count: number }, endRows: number | null): number[] {
  const end = endRows !== null ? range.count - 1 : Math.min(range.endIndex + range.overscan, range.count - 1);
  const start = Math.max(0, (endRows !== null ? end - endRows + 1 : range.startIndex) - range.overscan);
  return Array.from({ length: Math.max(0, end - start + 1) }, (_, at) => start + at);
}

/** The height of a one-line row that continues its group: new rows are taken as this small until measured. */
export const SMALLEST_ROW_PX = 24;

/** How many rows can fill a viewport: at the smallest height measured so far, and never fewer than
 *  one-line rows would take, so that unmeasured rows drawn at once need no second pass. */
export function rowsFilling(viewport: number, sizes: readonly { size: number }[]): number {
  let smallest = SMALLEST_ROW_PX;
  for (const { size } of sizes) if (size > 0 && size < smallest) smallest = size;
  return Math.ceil(viewport / smallest) + 1;
}
