// A public text: a string, or strings and links, each string piece typeset.
import { publicTypeset } from './publicText';
import type { RichText as Rich } from './guideRecord';

export function RichText({ text }: { text: Rich }) {
  if (typeof text === 'string') return <>{publicTypeset(text)}</>;
  return (
    <>
      {text.map((piece, index) =>
        typeof piece === 'string' ? (
          <span key={index}>{publicTypeset(piece)}</span>
        ) : (
          <a key={index} href={piece.href}>
            {publicTypeset(piece.text)}
          </a>
        ),
      )}
    </>
  );
}

/** The plain words of a rich text, for structured data. */
export const plainText = (text: Rich): string => (typeof text === 'string' ? text : text.map((piece) => (typeof piece === 'string' ? piece : piece.text)).join(''));
