// Decorated text as a list of pieces: plain strings still open to the next decoration, and drawn elements.
import type { ReactElement } from 'react';

export type Piece = string | ReactElement;

/** Runs the step over the plain strings only; elements made by earlier steps stay as they are. */
export function overText(pieces: Piece[], step: (text: string) => Piece[]): Piece[] {
  const out: Piece[] = [];
  for (const piece of pieces) {
    if (typeof piece === 'string') {
      if (piece !== '') out.push(...step(piece));
    } else out.push(piece);
  }
  return out;
}

/** Cuts the text at each accepted match and draws the match; rejected matches stay text. */
export function splitMatches(text: string, pattern: RegExp, draw: (match: RegExpMatchArray) => Piece | null): Piece[] {
  const out: Piece[] = [];
  let from = 0;
  for (const match of text.matchAll(pattern)) {
    const at = match.index ?? 0;
    const drawn = draw(match);
    if (drawn === null) continue;
    if (at > from) out.push(text.slice(from, at));
    out.push(drawn);
    from = at + match[0].length;
  }
  if (from < text.length) out.push(text.slice(from));
  return out;
}

export const escapePattern = (text: string): string => text.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');
