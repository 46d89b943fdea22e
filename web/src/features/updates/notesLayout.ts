// Release notes as the what's-new dialog lays them out: paragraphs at blank lines, and a paragraph
// whose every line is a bullet becomes a list.
export type NotesBlock = { kind: 'paragraph'; text: string } | { kind: 'list'; items: string[] };

const BULLET = /^[-*•] /;

export function notesBlocks(text: string): NotesBlock[] {
  return text
    .split(/\r?\n[ \t]*\r?\n/)
    .map((paragraph) => paragraph.trim())
    .filter((paragraph) => paragraph !== '')
    .map((paragraph): NotesBlock => {
      const lines = paragraph.split(/\r?\n/).map((line) => line.trim());
      return lines.every((line) => BULLET.test(line)) ? { kind: 'list', items: lines.map((line) => line.slice(2).trim()) } : { kind: 'paragraph', text: paragraph };
    });
}

const LONG_DATE = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });

/** A release date in Russian long form, or null when the text is not a date. */
export function releaseDate(iso: string): string | null {
  const at = Date.parse(iso);
  return Number.isNaN(at) ? null : LONG_DATE.format(at);
}
