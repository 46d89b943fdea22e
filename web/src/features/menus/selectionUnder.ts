// Whether the page's selection lies under the pointer (within a few pixels of its rectangles).
const NEAR_PX = 2;

export function selectionUnder(x: number, y: number): boolean {
  const selection = document.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return false;
  const rects = selection.getRangeAt(0).getClientRects?.() ?? [];
  // Without layout (no rectangles at all) the selection stands for the whole page.
  if (rects.length === 0) return true;
  return [...rects].some((rect) => x >= rect.left - NEAR_PX && x <= rect.right + NEAR_PX && y >= rect.top - NEAR_PX && y <= rect.bottom + NEAR_PX);
}
