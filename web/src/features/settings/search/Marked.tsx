// A text with the search's ranges marked.
import type { Range } from './engine';

export function Marked({ text, ranges }: { text: string; ranges: readonly Range[] }) {
  if (ranges.length === 0) return <>{text}</>;
  const parts = [];
  let at = 0;
  for (const [start, end] of ranges) {
    if (start > at) parts.push(text.slice(at, start));
    parts.push(<mark key={start}>{text.slice(start, end)}</mark>);
    at = end;
  }
  if (at < text.length) parts.push(text.slice(at));
  return <>{parts}</>;
}

/** A description cut so that its first mark shows: from 32 characters before it when it starts past 48. */
export function excerpt(text: string, ranges: readonly Range[]): { text: string; ranges: Range[] } {
  const first = ranges[0]?.[0] ?? 0;
  if (first <= 48) return { text, ranges: [...ranges] };
  const from = first - 32;
  return { text: `…${text.slice(from)}`, ranges: ranges.map(([start, end]) => [start - from + 1, end - from + 1] as Range) };
}
