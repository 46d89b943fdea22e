// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { стилиИсходника, СТИЛЬ, СТИЛЬ_ВИДА } from '../../../store/chat';
import { activeFormats } from './activeFormats';
import { formatEdit } from './formatEdit';
import { editedText, formatById, type FormatId } from './formats';

/** A text with its selection written as [ and ]. */
function parse(marked: string): { text: string; start: number; end: number } {
  const start = marked.indexOf('[');
  const end = marked.indexOf(']') - 1;
  return { text: marked.replace('[', '').replace(']', ''), start, end };
}

const mark = (text: string, start: number, end: number) => `${text.slice(0, start)}[${text.slice(start, end)}]${text.slice(end)}`;

const bitOf = (id: FormatId): number => {
  if (id === 'code') return СТИЛЬ.КОД;
  if (id === 'quote') return СТИЛЬ.ЦИТАТА;
  return СТИЛЬ_ВИДА[formatById(id).вид!];
};

/** The shown characters with their styles, white space left out of the styles. */
function shown(text: string): { chars: string; styles: number[]; at: number[] } {
  const styles = стилиИсходника(text);
  const out = { chars: '', styles: [] as number[], at: [] as number[] };
  for (let i = 0; i < text.length; i += 1) {
    if (styles[i] & СТИЛЬ.ЗНАК) continue;
    out.chars += text[i];
    out.styles.push(/\s/.test(text[i]) ? -1 : styles[i]);
    out.at.push(i);
  }
  return out;
}

const cases: { format: FormatId; before: string; after: string; note: string; shownChanges?: true }[] = [
  { format: 'bold', before: 'привет [мир]', after: 'привет **[мир]**', note: 'wraps a word' },
  { format: 'bold', before: 'привет **[мир]**', after: 'привет [мир]', note: 'takes the markers off a bold word; the word stays selected' },
  { format: 'bold', before: 'привет [**мир**]', after: 'привет [мир]', note: 'the same with the markers selected' },
  { format: 'bold', before: '**привет [мир]**', after: '**привет** [мир]', note: 'takes a word out of a longer bold span' },
  { format: 'bold', before: 'ab `co[de` cd]', after: 'ab **`[code` cd]**', note: 'a start inside inline code widens over the code span' },
  { format: 'bold', before: 'a **b[c** d]', after: 'a **[bc d]**', note: 'a partly bold range becomes one span' },
  { format: 'bold', before: '**a**[b]', after: '**a[b]**', note: 'a span meeting one of its kind joins it' },
  { format: 'bold', before: '[a *b] c* d', after: '**[a *b]*** *c* d', note: 'an italic span crossing the end is closed and opened again' },
  { format: 'bold', before: '*a [b* c]', after: '*a* ***[b* c]**', note: 'an italic span crossing the start is closed and opened again' },
  { format: 'bold', before: '**a `c[o` b]**', after: '**a** `[co` b]', note: 'taking bold off part of a code span takes it off the whole span' },
  { format: 'bold', before: '[> a\nb]', after: '> **[a**\n**b]**', note: 'a quote line and a plain line are wrapped apart' },
  { format: 'italic', before: '[x _y_ z]', after: '*[x y z]*', note: 'an inner italic is folded into the new one' },
  { format: 'italic', before: '[a\\*b]', after: '*[a\\*b]*', note: 'an escape stays whole' },
  { format: 'italic', before: '***[слово]***', after: '[**слово**]', note: 'takes italic off bold italic; the selection holds the bold span' },
  { format: 'underline', before: 'a [b] c', after: 'a __[b]__ c', note: 'underline' },
  { format: 'strike', before: '~~[gone]~~', after: '[gone]', note: 'strike-through off' },
  { format: 'spoiler', before: 'скажу [тайну]', after: 'скажу ||[тайну]||', note: 'spoiler' },
  { format: 'spoiler', before: 'скажу [ тайну ]', after: 'скажу  ||[тайну]|| ', note: 'white space at the ends stays outside' },
  { format: 'code', before: 'say [a`b] now', after: 'say ``[a`b]`` now', note: 'a backtick inside takes a longer fence' },
  { format: 'code', before: 'say [`tick]', after: 'say `` [`tick]``', note: 'a backtick at an end gets a space inside' },
  { format: 'code', before: '`[x]`', after: '[x]', note: 'code off by its content' },
  { format: 'code', before: '[`x`]', after: '[x]', note: 'code off by the whole span' },
  { format: 'code', before: '[one\ntwo]', after: '```\n[one\ntwo]\n```', note: 'lines become a block' },
  { format: 'code', before: '[```js\none\n```]', after: '[one]', note: 'a selected block becomes its content' },
  { format: 'quote', before: 'a\nb[c]\nd', after: 'a\n[> bc]\nd', note: 'quotes the whole line' },
  { format: 'quote', before: '[> a\n> b]', after: '[a\nb]', note: 'all lines quoted: the quoting comes off' },
  { format: 'quote', before: '[> a\nb]', after: '[> > a\n> b]', note: 'a mix of quoted and plain lines is quoted again', shownChanges: true },
  { format: 'quote', before: '[a\n]b', after: '[> a]\nb', note: 'a selection ending after a line break ends on the line before' },
];

describe('formatting edits', () => {
  it.each(cases)('$format: $note', ({ format, before, after, shownChanges }) => {
    const { text, start, end } = parse(before);
    const removing = activeFormats(text, start, end).has(format);
    const edit = formatEdit(text, start, end, formatById(format));
    const result = editedText(text, edit);
    expect(mark(result, edit.selStart, edit.selEnd)).toBe(after);
    if (shownChanges) return;

    // The shown text stays; only the style inside the selection changes, and only by this format.
    const old = shown(text);
    const now = shown(result);
    expect(now.chars).toBe(old.chars);
    const bit = bitOf(format);
    old.at.forEach((at, k) => {
      if (old.styles[k] < 0) return;
      const inSelection = at >= start && at < end;
      const inNewSelection = now.at[k] >= edit.selStart && now.at[k] < edit.selEnd;
      if (inSelection) expect(now.styles[k] & bit, `${old.chars[k]} at ${k}`).toBe(removing ? 0 : bit);
      if (!inNewSelection) expect(now.styles[k], `${old.chars[k]} at ${k}`).toBe(old.styles[k]);
      else expect(now.styles[k] & ~bit).toBe(old.styles[k] & ~bit);
    });
  });

  it.each([
    { format: 'bold', before: 'ab[]', after: 'ab**[]**' },
    { format: 'italic', before: '[]x', after: '*[]*x' },
    { format: 'code', before: 'a[]', after: 'a`[]`' },
    { format: 'code', before: 'a[  ]', after: 'a  `[]`' },
    { format: 'strike', before: 'a[  ]', after: 'a  ~~[]~~' },
  ] as const)('$format with nothing to wrap puts the caret between two markers: $before', ({ format, before, after }) => {
    const { text, start, end } = parse(before);
    const edit = formatEdit(text, start, end, formatById(format));
    expect(mark(editedText(text, edit), edit.selStart, edit.selEnd)).toBe(after);
  });

  it('takes a backwards or overlong selection as the same range', () => {
    const edit = formatEdit('привет мир', 99, 7, formatById('bold'));
    expect(editedText('привет мир', edit)).toBe('привет **мир**');
  });

  // Inside a link no markup is read, so no wrapping keeps the shown text.
  it.each([
    { before: 'см. https://x.ru/[**a**]', after: 'см. https://x.ru/[a]', note: 'markers at the ends of the selection come off' },
    { before: 'см. https://x.ru/[a]', after: 'см. https://x.ru/**[a]**', note: 'else the selection is wrapped as it is' },
  ])('when no way keeps the shown text, $note', ({ before, after }) => {
    const { text, start, end } = parse(before);
    const edit = formatEdit(text, start, end, formatById('bold'));
    expect(mark(editedText(text, edit), edit.selStart, edit.selEnd)).toBe(after);
  });
});

describe('active formats', () => {
  it.each([
    { marked: '[**a** *b*]', active: [] },
    { marked: '[***a***]', active: ['bold', 'italic'] },
    { marked: '**a [b]**', active: ['bold'] },
    { marked: '> `[x]`', active: ['code', 'quote'] },
    { marked: '__~~||[x y]||~~__', active: ['underline', 'strike', 'spoiler'] },
    { marked: '**a[ ]b**', active: [] },
    { marked: '**a**[]', active: [] },
  ] as const)('$marked', ({ marked, active }) => {
    const { text, start, end } = parse(marked);
    expect([...activeFormats(text, start, end)].sort()).toEqual([...active].sort());
  });
});
