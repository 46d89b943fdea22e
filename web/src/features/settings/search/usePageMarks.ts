// Marks the query's words on the page through the browser's highlight registry while the results
// are closed; the marks follow the page's changes, at most once a frame. Without the registry, none.
import { useEffect, type RefObject } from 'react';
import { normalize, wordsOf } from './normalize';

const NAME = 'settings-search';
const SKIP = 'input, textarea, select, script, style, [hidden], [aria-hidden="true"], .settings-to-results';

interface Registry {
  set(name: string, highlight: unknown): void;
  delete(name: string): void;
}

const registry = (): { highlights: Registry; make: (...ranges: Range[]) => unknown } | null => {
  const css = globalThis.CSS as unknown as { highlights?: Registry } | undefined;
  const Make = (globalThis as unknown as { Highlight?: new (...ranges: Range[]) => unknown }).Highlight;
  return css?.highlights && Make ? { highlights: css.highlights, make: (...ranges) => new Make(...ranges) } : null;
};

/** The ranges of the page's text nodes where a word starts with one of `words`. */
export function markRanges(root: HTMLElement, words: readonly string[]): Range[] {
  const ranges: Range[] = [];
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement?.closest(SKIP)) continue;
    const source = node.textContent ?? '';
    const { текст, карта } = normalize(source);
    for (const word of wordsOf(текст)) {
      const hit = words.find((wanted) => word.слово.startsWith(wanted));
      if (!hit) continue;
      const range = root.ownerDocument.createRange();
      range.setStart(node, карта[word.с]!);
      range.setEnd(node, карта[word.с + hit.length - 1]! + 1);
      ranges.push(range);
    }
  }
  return ranges;
}

export function usePageMarks(root: RefObject<HTMLElement | null>, search: { result: { раскладка?: string }; запрос: string } | null): void {
  const query = search ? (search.result.раскладка ?? search.запрос) : null;
  useEffect(() => {
    const place = registry();
    const element = root.current;
    if (!place || !element || query === null) return;
    const words = wordsOf(normalize(query).текст).map((word) => word.слово).filter((word) => word.length >= 2);
    let frame = 0;
    const draw = () => {
      frame = 0;
      place.highlights.set(NAME, place.make(...markRanges(element, words)));
    };
    draw();
    const watcher = new MutationObserver(() => {
      if (frame === 0) frame = requestAnimationFrame(draw);
    });
    watcher.observe(element, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['hidden'] });
    return () => {
      watcher.disconnect();
      if (frame) cancelAnimationFrame(frame);
      place.highlights.delete(NAME);
    };
  }, [root, query]);
}
