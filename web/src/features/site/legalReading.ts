// Which section of a long document the reader is at: the reading line moves down as the end of
// the page approaches, so that the last, short sections can become current too.
export interface ReadingView {
  offset: number;
  documentHeight: number;
  viewportHeight: number;
  scrollY: number;
}

export function readingLine({ offset, documentHeight, viewportHeight, scrollY }: ReadingView): number {
  const remaining = Math.max(0, documentHeight - viewportHeight - scrollY);
  return offset + Math.max(0, viewportHeight - offset - remaining);
}

/** Index of the current section from the sections' tops relative to the viewport. */
export function currentSection(tops: readonly number[], line: number): number {
  let current = 0;
  for (let index = 0; index < tops.length; index += 1) {
    if (tops[index] > line) break;
    current = index;
  }
  return current;
}

export function readingProgress(scrollY: number, documentHeight: number, viewportHeight: number): number {
  const room = documentHeight - viewportHeight;
  return room > 0 ? Math.min(1, Math.max(0, scrollY / room)) : 0;
}
