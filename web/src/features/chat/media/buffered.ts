// How much of a media file is loaded ahead: the furthest buffered range that starts no later than
// half a second after the position, as a fraction of the duration.
export function bufferedFraction(ranges: Pick<TimeRanges, 'length' | 'start' | 'end'>, position: number, duration: number): number {
  if (!(duration > 0) || !Number.isFinite(duration)) return 0;
  let end = 0;
  for (let i = 0; i < ranges.length; i += 1) if (ranges.start(i) <= position + 0.5) end = Math.max(end, ranges.end(i));
  return Math.min(1, end / duration);
}
