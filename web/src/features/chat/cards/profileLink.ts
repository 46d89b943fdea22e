// The first profile link of a message's own words: outside quotes, spoilers and code, not glued to
// the word before it and not written in angle brackets.
import { LINK_PATTERN, LINK_PRECEDER, linkHref } from '../../../shared/text';
import { разобрать, участки, type MarkupNode } from '../../../store/chat';
import { profileLinkId } from '../markdown/internalRoute';
import { lowerScheme } from '../markdown/safeAddress';

function inSlice(slice: string): string | null {
  for (const match of slice.matchAll(LINK_PATTERN)) {
    const at = match.index ?? 0;
    const before = slice[at - 1];
    if (before !== undefined && LINK_PRECEDER.test(before)) continue;
    if (before === '<' && slice[at + match[0].length] === '>') continue;
    const id = profileLinkId(lowerScheme(linkHref(match[0])));
    if (id !== null) return id;
  }
  return null;
}

function inNodes(text: string, nodes: readonly MarkupNode[]): string | null {
  for (const node of nodes) {
    const id = node.т === 'текст' ? inSlice(text.slice(node.от, node.до)) : node.дети && node.т !== 'спойлер' ? inNodes(text, node.дети) : null;
    if (id !== null) return id;
  }
  return null;
}

export function profileLinkIn(content: string): string | null {
  if (!content.includes('/u/')) return null;
  for (const run of участки(content)) {
    if (run.цитата) continue;
    const id = inNodes(run.текст, разобрать(run.текст));
    if (id !== null) return id;
  }
  return null;
}
