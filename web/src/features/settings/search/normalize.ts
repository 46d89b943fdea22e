// Search text: lower-case words separated by single spaces, with each character's offset in the
// source so that hits can be marked in the text the user sees.
export interface Normalised {
  текст: string;
  карта: number[];
}

export interface Word {
  слово: string;
  с: number;
}

const LATIN_LETTER = /^[a-z]$/i;
const LETTER_OR_DIGIT = /^[\p{L}\p{N}]$/u;

/** What one code point becomes: kept characters, or null for a separator. */
function fold(ch: string): string | null {
  const code = ch.codePointAt(0)!;
  if (code < 0x80) {
    if (/[0-9a-z]/.test(ch)) return ch;
    if (/[A-Z]/.test(ch)) return ch.toLowerCase();
    return null;
  }
  if (code >= 0x430 && code <= 0x44f) return ch;
  if (code >= 0x410 && code <= 0x42f) return ch.toLowerCase();
  if (ch === 'ё' || ch === 'Ё') return 'е';
  let lower = ch.toLowerCase();
  if (lower === 'ё') lower = 'е';
  const base = lower.normalize('NFD')[0] ?? '';
  if (LATIN_LETTER.test(base)) return base.toLowerCase();
  const kept = [...lower].filter((part) => LETTER_OR_DIGIT.test(part)).join('');
  return kept === '' ? null : kept;
}

/** The text composed to NFC, folded; `карта` indexes that composed text. */
export function normalize(source: string): Normalised {
  const text = source.normalize('NFC');
  const parts: string[] = [];
  const карта: number[] = [];
  let gapAt = -1;
  for (let at = 0; at < text.length; ) {
    const code = text.charCodeAt(at);
    let width = 1;
    let kept: string | null;
    // Latin letters, digits and the Cyrillic alphabet take the quick way; the rest is folded in full.
    if ((code >= 0x61 && code <= 0x7a) || (code >= 0x30 && code <= 0x39) || (code >= 0x430 && code <= 0x44f)) kept = text[at]!;
    else if ((code >= 0x41 && code <= 0x5a) || (code >= 0x410 && code <= 0x42f)) kept = String.fromCharCode(code + 0x20);
    else if (code < 0x80) kept = null;
    else {
      const ch = String.fromCodePoint(text.codePointAt(at)!);
      width = ch.length;
      kept = fold(ch);
    }
    if (kept === null) {
      if (gapAt < 0) gapAt = at;
    } else {
      if (gapAt >= 0 && parts.length > 0) {
        parts.push(' ');
        карта.push(gapAt);
      }
      gapAt = -1;
      for (const part of kept) {
        parts.push(part);
        карта.push(at);
      }
    }
    at += width;
  }
  return { текст: parts.join(''), карта };
}

export function wordsOf(текст: string): Word[] {
  const words: Word[] = [];
  let start = 0;
  for (const слово of текст.split(' ')) {
    if (слово !== '') words.push({ слово, с: start });
    start += слово.length + 1;
  }
  return words;
}
