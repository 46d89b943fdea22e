// A one-line preview of message text for reply quotes, pins, search and threads: markup kept,
// spoilers never revealed, addresses tinted but not clickable, cut to a budget of characters.
import { Children, type ReactNode } from 'react';
import { разобрать, участки, type MarkupNode } from '../../../store/chat';
import { LINK_SCHEME_SOURCE } from '../../../shared/text';
import { STYLE_TAGS } from './blocks';
import { splitMatches } from './pieces';

const ADDRESS = new RegExp(LINK_SCHEME_SOURCE, 'giu');
const oneLine = (text: string) => text.replace(/\s*\n\s*/g, ' ');

class Budget {
  cut = false;
  constructor(private left: number) {}
  take(text: string): string {
    if (this.left <= 0) {
      if (text !== '') this.cut = true;
      return '';
    }
    const chars = Array.from(text);
    if (chars.length <= this.left) {
      this.left -= chars.length;
      return text;
    }
    this.cut = true;
    const kept = chars.slice(0, this.left).join('');
    this.left = 0;
    return kept;
  }
}

function tinted(text: string): ReactNode {
  if (!/:\/\/|www\./i.test(text)) return text;
  return Children.toArray(splitMatches(text, ADDRESS, (match) => <span className="md-link-tint">{match[0]}</span>));
}

function drawNodes(text: string, nodes: MarkupNode[], budget: Budget): ReactNode[] {
  return Children.toArray(
    nodes.map((node): ReactNode => {
      const body = () => budget.take(oneLine(node.тело ? text.slice(node.тело[0], node.тело[1]) : ''));
      const children = () => drawNodes(text, node.дети ?? [], budget);
      switch (node.т) {
        case 'текст':
          return tinted(budget.take(oneLine(text.slice(node.от, node.до))));
        case 'экран':
          return budget.take(text[node.от + 1]);
        case 'код':
        case 'блок':
          return <code className="md-code">{body()}</code>;
        case 'спойлер':
          return <span className="md-spoiler md-spoiler-inline" role="img" aria-label="скрытый текст" />;
        default: {
          const Tag = STYLE_TAGS[node.т];
          return <Tag>{children()}</Tag>;
        }
      }
    }),
  );
}

export function InlinePreview({ text, limit = 300 }: { text: string; limit?: number }) {
  const budget = new Budget(limit);
  const sections = участки(text);
  const drawn = sections.map((section, index) => [index > 0 ? budget.take(' ') : '', ...drawNodes(section.текст, разобрать(section.текст), budget)]);
  return (
    <span className="md-inline">
      {Children.toArray(drawn.flat())}
      {budget.cut ? '…' : null}
    </span>
  );
}
