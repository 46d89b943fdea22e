// Arrow keys between the panel's tiles: left and right step through the order, up and down take
// the nearest tile above or below by vertical gap × 4 + horizontal offset; Home and End jump.
export interface TileBox {
  x: number;
  y: number;
}

export function nextTile(boxes: readonly TileBox[], from: number, key: string): number {
  if (boxes.length === 0) return -1;
  if (key === 'Home') return 0;
  if (key === 'End') return boxes.length - 1;
  if (key === 'ArrowLeft') return Math.max(0, from - 1);
  if (key === 'ArrowRight') return Math.min(boxes.length - 1, from + 1);
  if (key !== 'ArrowUp' && key !== 'ArrowDown') return from;
  const here = boxes[from];
  if (!here) return 0;
  let best = from;
  let bestScore = Infinity;
  boxes.forEach((box, index) => {
    const gap = key === 'ArrowDown' ? box.y - here.y : here.y - box.y;
    if (gap <= 0) return;
    const score = gap * 4 + Math.abs(box.x - here.x);
    if (score < bestScore) {
      bestScore = score;
      best = index;
    }
  });
  return best;
}
