// Selection for the bulk delete: single toggles and Shift ranges, at most 100 at a time.
export const SELECTION_MAX = 100;

export interface Selection {
  ids: readonly string[];
  last: string | null;
}

/** Toggles one id; `null` when the addition is refused at the limit. */
export function toggleOne(selection: Selection, id: string): Selection | null {
  if (selection.ids.includes(id)) return { ids: selection.ids.filter((item) => item !== id), last: id };
  if (selection.ids.length >= SELECTION_MAX) return null;
  return { ids: [...selection.ids, id], last: id };
}

/** Adds the selectable ids between the last clicked one and `id`, stopping at the limit. */
export function selectRange(selection: Selection, id: string, selectable: readonly string[]): Selection {
  const from = selection.last === null ? -1 : selectable.indexOf(selection.last);
  const to = selectable.indexOf(id);
  if (to < 0) return selection;
  const [low, high] = from < 0 ? [to, to] : [Math.min(from, to), Math.max(from, to)];
  const ids = [...selection.ids];
  for (let index = low; index <= high && ids.length < SELECTION_MAX; index += 1) if (!ids.includes(selectable[index])) ids.push(selectable[index]);
  return { ids, last: id };
}
