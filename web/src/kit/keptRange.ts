// A virtual list's rendered range with some rows kept in the page even when scrolled away.
import { defaultRangeExtractor, type Range } from '@tanstack/react-virtual';

export function rangeKeeping(range: Range, kept: Iterable<number>): number[] {
  const indexes = new Set(defaultRangeExtractor(range));
  for (const index of kept) if (index >= 0 && index < range.count) indexes.add(index);
  return [...indexes].sort((a, b) => a - b);
}
