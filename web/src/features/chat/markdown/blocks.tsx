// The block renderer: quote sections and the parser's node trees drawn as React elements, with every
// plain slice handed to the text callback. Nothing here writes markup as HTML.
import { Children, type ReactNode } from 'react';
import { разобрать, участки, type MarkupNode } from '../../../store/chat';
import { Spoiler } from './Spoiler';

/** The element of each text style, shared with the one-line preview. */
export const STYLE_TAGS = { жирный: 'strong', курсив: 'em', подчёркнутый: 'u', зачёркнутый: 's' } as const;

export type TextCallback = (text: string) => ReactNode;

function drawNodes(text: string, nodes: MarkupNode[], onText: TextCallback): ReactNode[] {
  return Children.toArray(nodes.map((node) => drawNode(text, node, onText)));
}

function drawNode(text: string, node: MarkupNode, onText: TextCallback): ReactNode {
  const body = () => (node.тело ? text.slice(node.тело[0], node.тело[1]) : '');
  const children = () => drawNodes(text, node.дети ?? [], onText);
  switch (node.т) {
    case 'текст':
      return onText(text.slice(node.от, node.до));
    case 'экран':
      return text[node.от + 1];
    case 'блок':
      return (
        <pre className="md-pre">
          <code>{body()}</code>
        </pre>
      );
    case 'код':
      return <code className="md-code">{body()}</code>;
    case 'спойлер':
      return <Spoiler>{children()}</Spoiler>;
    default: {
      const Tag = STYLE_TAGS[node.т];
      return <Tag>{children()}</Tag>;
    }
  }
}

export function renderBlocks(text: string, onText: TextCallback = (slice) => slice): ReactNode {
  const sections = участки(text);
  if (sections.length === 1 && !sections[0].цитата) return drawNodes(text, разобрать(text), onText);
  return Children.toArray(
    sections.map((section) =>
      section.цитата ? (
        <blockquote className="md-quote">{drawNodes(section.текст, разобрать(section.текст), onText)}</blockquote>
      ) : (
        drawNodes(section.текст, разобрать(section.текст), onText)
      ),
    ),
  );
}
