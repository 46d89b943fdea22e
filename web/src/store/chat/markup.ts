// The inline markup of message text: a parser into nodes with source positions, quote sections,
// per-character styles for the composer and the plain-text form for previews.

export const ГЛУБИНА_РАЗМЕТКИ = 5;

export type MarkupNodeKind = 'текст' | 'экран' | 'код' | 'блок' | 'спойлер' | 'жирный' | 'курсив' | 'подчёркнутый' | 'зачёркнутый';
type SpanKind = 'спойлер' | 'жирный' | 'курсив' | 'подчёркнутый' | 'зачёркнутый';

export interface MarkupNode {
  т: MarkupNodeKind;
  от: number;
  до: number;
  тело?: [number, number];
  дети?: MarkupNode[];
}

export interface MarkupRun {
  цитата: boolean;
  текст: string;
  карта: number[] | null;
  знаки: [number, number][];
}

export const СТИЛЬ = { BOLD: 1, ITALIC: 2, UNDERLINE: 4, STRIKE: 8, SPOILER: 16, КОД: 32, ЦИТАТА: 64, ЗНАК: 128 } as const;
export const СТИЛЬ_ВИДА: Readonly<Record<SpanKind, number>> = {
  жирный: СТИЛЬ.BOLD,
  курсив: СТИЛЬ.ITALIC,
  подчёркнутый: СТИЛЬ.UNDERLINE,
  зачёркнутый: СТИЛЬ.STRIKE,
  спойлер: СТИЛЬ.SPOILER,
};

const MARKUP_CHARS = /[\\`*_~|]/;
/** Whether a character code is one of the characters that can begin markup: \ ` * _ ~ | */
const isMarkupCode = (code: number): boolean => code === 0x5c || code === 0x60 || code === 0x2a || code === 0x5f || code === 0x7e || code === 0x7c;
const STEP_BUDGET = 400_000;
const PUNCT = /[!-/:-@[-`{-~]/;
const WORD = /[\p{L}\p{N}_]/u;
const SPACE = /\s/u;
const LINK_SCHEME = /(?:https?:\/\/|www\.)[^\s<]*[^\s<.,:;!?)\]}"'»]/giu;
/** Whether a text may hold a link, which the parser keeps whole; most texts hold neither sign. */
const mayHoldLink = (s: string): boolean => s.includes('://') || /www\./i.test(s);
const PRECEDER = /[\p{L}\p{N}_@./-]/u;

class Parser {
  private steps = STEP_BUDGET;
  // Made when first needed: most texts hold no code span and no link, and a preview parses one text
  // per message.
  private runEnds: Map<number, number> | null = null;
  private readonly links: Map<number, number> | null = null;
  private readonly linkStarts: number[] = [];

  constructor(private readonly s: string) {
    if (mayHoldLink(s)) {
      for (const match of s.matchAll(LINK_SCHEME)) {
        const at = match.index ?? 0;
        if (at > 0 && PRECEDER.test(s[at - 1])) continue;
        this.links ??= new Map();
        this.links.set(at, at + match[0].length);
        this.linkStarts.push(at);
      }
    }
  }

  /** The first place from `from` on where a markup character or a link begins, else `to`. */
  private nextStop(from: number, to: number): number {
    // Read by code: a search by pattern makes a result object for every stop.
    let stop = from;
    while (stop < to && !isMarkupCode(this.s.charCodeAt(stop))) stop += 1;
    for (const start of this.linkStarts) {
      if (start < from) continue;
      stop = Math.min(stop, start);
      break;
    }
    return Math.min(stop, to);
  }

  private step(): boolean {
    this.steps -= 1;
    return this.steps > 0;
  }

  private runLength(at: number, to: number, char: string): number {
    let n = 0;
    while (at + n < to && this.s[at + n] === char) n += 1;
    return n;
  }

  /** Where the closing backtick run of exactly n starts, or -1. */
  private codeClose(from: number, n: number, to: number): number {
    const key = from * 8 + Math.min(n, 7);
    const known = this.runEnds?.get(key);
    if (known !== undefined && n < 8) return known < to ? known : -1;
    let j = from;
    let found = -1;
    while (j < to) {
      if (!this.step()) return -1;
      if (this.s[j] === '`') {
        const m = this.runLength(j, to, '`');
        if (m === n) {
          found = j;
          break;
        }
        j += m;
      } else j += 1;
    }
    if (n < 8 && found >= 0) (this.runEnds ??= new Map()).set(key, found);
    return found;
  }

  /** Skips an escape or a closed code span at k; returns the next position, or -1 when nothing to skip. */
  private skip(k: number, to: number): number {
    const c = this.s[k];
    if (c === '\\') return k + 1 < to ? k + 2 : -2;
    if (c === '`') {
      const n = this.runLength(k, to, '`');
      const close = this.codeClose(k + n, n, to);
      return close >= 0 ? close + n : k + n;
    }
    return -1;
  }

  private findPair(from: number, to: number, marker: string, forbiddenAfter: string | null): number {
    let k = from;
    while (k < to) {
      if (!this.step()) return -1;
      const skipped = this.skip(k, to);
      if (skipped === -2) return -1;
      if (skipped >= 0) {
        k = skipped;
        continue;
      }
      if (k > from && this.s.startsWith(marker, k) && k + 2 <= to && (forbiddenAfter === null || k + 2 >= to || this.s[k + 2] !== forbiddenAfter)) return k;
      k += 1;
    }
    return -1;
  }

  private italicAsterisk(i: number, to: number): number {
    const next = this.s[i + 1];
    if (i + 1 >= to || SPACE.test(next)) return -1;
    return this.closingItalic(i, to, '*', (k, seen) => (SPACE.test(this.s[k - 1]) || !seen ? -1 : k));
  }

  private italicUnderscore(i: number, from: number, to: number): number {
    if (i > from && WORD.test(this.s[i - 1])) return -1;
    return this.closingItalic(i, to, '_', (k, seen) => {
      const after = k + 1 < to ? this.s[k + 1] : '';
      if (after !== '' && WORD.test(after)) return -1;
      return seen ? k : -1;
    });
  }

  // Walks to the first single marker past escapes, code spans and doubled markers; `closes` judges it.
  private closingItalic(i: number, to: number, marker: string, closes: (k: number, seen: boolean) => number): number {
    let seen = false;
    let k = i + 1;
    while (k < to) {
      if (!this.step()) return -1;
      const c = this.s[k];
      if (c === '\\') {
        if (k + 1 >= to) return -1;
        k += 2;
        seen = true;
        continue;
      }
      if (c === '`') {
        k = this.skip(k, to);
        seen = true;
        continue;
      }
      if (c === marker) {
        if (this.s[k + 1] === marker && k + 1 < to) {
          k += 2;
          continue;
        }
        return closes(k, seen);
      }
      if (!SPACE.test(c)) seen = true;
      k += 1;
    }
    return -1;
  }

  private span(kind: SpanKind, at: number, open: number, close: number, closeLen: number, depth: number): MarkupNode {
    return {
      т: kind,
      от: at,
      до: close + closeLen,
      тело: [at + open, close],
      дети: this.parse(at + open, close, depth + 1),
    };
  }

  private emphasis(i: number, from: number, to: number, depth: number): MarkupNode | null {
    // Of a single and a double marker that both close, the one reaching further wins; their weights'
    // fractions (.2 for a single, .1 or 0 for a double) never tie.
    const c = this.s[i];
    let kind: SpanKind | null = null;
    let size = 0;
    let close = -1;
    let weight = -Infinity;
    const single = c === '*' ? this.italicAsterisk(i, to) : this.italicUnderscore(i, from, to);
    if (single >= 0) {
      kind = 'курсив';
      size = 1;
      close = single;
      weight = single + 1 - i + 0.2;
    }
    if (this.s[i + 1] === c && i + 1 < to) {
      const double = c === '*' ? this.findPair(i + 2, to, '**', '*') : this.findPair(i + 2, to, '__', '_');
      if (double >= 0 && double + 2 - i + (c === '*' ? 0.1 : 0) > weight) {
        kind = c === '*' ? 'жирный' : 'подчёркнутый';
        size = 2;
        close = double;
      }
    }
    return kind ? this.span(kind, i, size, close, size, depth) : null;
  }

  private code(i: number, n: number, close: number): MarkupNode {
    let start = i + n;
    let end = close;
    if (n === 3) {
      const content = this.s.slice(start, end);
      const lang = /^[A-Za-z0-9+#-]+\n/.exec(content);
      if (lang && content.slice(lang[0].length).trim() !== '') start += lang[0].length;
      while (start < end && this.s[start] === '\n') start += 1;
      while (end > start && this.s[end - 1] === '\n') end -= 1;
      return { т: 'блок', от: i, до: close + n, тело: [start, end] };
    }
    const content = this.s.slice(start, end);
    if (content.startsWith(' ') && /^ *`/.test(content.slice(1))) start += 1;
    const body = this.s.slice(start, end);
    if (body.endsWith(' ') && /` *$/.test(body.slice(0, -1))) end -= 1;
    return { т: 'код', от: i, до: close + n, тело: [start, end] };
  }

  parse(from: number, to: number, depth: number): MarkupNode[] {
    if (from >= to) return [];
    if (depth >= ГЛУБИНА_РАЗМЕТКИ) return [{ т: 'текст', от: from, до: to }];
    const out: MarkupNode[] = [];
    let plain = from;
    const flush = (at: number) => {
      if (at > plain) out.push({ т: 'текст', от: plain, до: at });
    };
    let i = from;
    while (i < to) {
      const link = this.links?.get(i);
      if (link !== undefined) {
        i = Math.min(link, to);
        continue;
      }
      const c = this.s[i];
      let node: MarkupNode | null = null;
      if (this.steps > 0) {
        if (c === '\\') {
          if (i + 1 < to && PUNCT.test(this.s[i + 1])) node = { т: 'экран', от: i, до: i + 2 };
        } else if (c === '`') {
          const n = this.runLength(i, to, '`');
          const close = this.codeClose(i + n, n, to);
          if (close < 0) {
            i += n;
            continue;
          }
          node = this.code(i, n, close);
        } else if (c === '|' && this.s[i + 1] === '|' && i + 1 < to) {
          const close = this.findPair(i + 2, to, '||', null);
          if (close >= 0) node = this.span('спойлер', i, 2, close, 2, depth);
        } else if (c === '*' || c === '_') {
          node = this.emphasis(i, from, to, depth);
        } else if (c === '~' && this.s[i + 1] === '~' && i + 1 < to) {
          const close = this.findPair(i + 2, to, '~~', '_');
          if (close >= 0) node = this.span('зачёркнутый', i, 2, close, 2, depth);
        }
      }
      if (node) {
        flush(i);
        out.push(node);
        i = node.до;
        plain = i;
      } else i = this.nextStop(i + 1, to);
    }
    flush(to);
    return out;
  }
}

export function разобрать(text: string): MarkupNode[] {
  if (text === '') return [];
  if (!MARKUP_CHARS.test(text)) return [{ т: 'текст', от: 0, до: text.length }];
  return new Parser(text).parse(0, text.length, 0);
}

export function участки(text: string): MarkupRun[] {
  const plainOnly: MarkupRun[] = [{ цитата: false, текст: text, карта: null, знаки: [] }];
  if (!text.includes('>')) return plainOnly;
  type MarkupLine = { цитата: boolean; от: number; до: number; знак: [number, number] | null };
  const lines: MarkupLine[] = [];
  let inCode = false;
  let at = 0;
  let anyQuote = false;
  for (const raw of text.split('\n')) {
    const start = at;
    at += raw.length + 1;
    if (!inCode && (raw.startsWith('>>> ') || raw === '>>>')) {
      const skip = Math.min(4, raw.length);
      lines.push({ цитата: true, от: start + skip, до: text.length, знак: [start, start + skip] });
      anyQuote = true;
      break;
    }
    if (!inCode && (raw.startsWith('> ') || raw === '>')) {
      const skip = Math.min(2, raw.length);
      lines.push({ цитата: true, от: start + skip, до: start + raw.length, знак: [start, start + skip] });
      anyQuote = true;
    } else lines.push({ цитата: false, от: start, до: start + raw.length, знак: null });
    if ((raw.match(/```/g) ?? []).length % 2 === 1) inCode = !inCode;
  }
  if (!anyQuote) return plainOnly;
  const out: MarkupRun[] = [];
  for (const line of lines) {
    let section = out[out.length - 1];
    if (!section || section.цитата !== line.цитата) {
      section = { цитата: line.цитата, текст: '', карта: [], знаки: [] };
      out.push(section);
    } else {
      section.текст += '\n';
      (section.карта as number[]).push(line.от - 1 - (line.знак ? line.знак[1] - line.знак[0] : 0));
    }
    if (line.знак) section.знаки.push(line.знак);
    section.текст += text.slice(line.от, line.до);
    for (let i = line.от; i < line.до; i += 1) (section.карта as number[]).push(i);
  }
  for (const section of out) {
    const map = section.карта as number[];
    map.push(map.length > 0 ? map[map.length - 1] + 1 : 0);
  }
  return out;
}

function walkStyles(nodes: MarkupNode[], base: number, mark: (i: number, style: number) => void): void {
  for (const node of nodes) {
    if (node.т === 'текст') for (let i = node.от; i < node.до; i += 1) mark(i, base);
    else if (node.т === 'экран') {
      mark(node.от, СТИЛЬ.ЗНАК);
      mark(node.от + 1, base);
    } else if (node.т === 'код' || node.т === 'блок') {
      const [start, end] = node.тело as [number, number];
      for (let i = node.от; i < node.до; i += 1) mark(i, i >= start && i < end ? base | СТИЛЬ.КОД : СТИЛЬ.ЗНАК);
    } else {
      const [start, end] = node.тело as [number, number];
      for (let i = node.от; i < start; i += 1) mark(i, СТИЛЬ.ЗНАК);
      for (let i = end; i < node.до; i += 1) mark(i, СТИЛЬ.ЗНАК);
      walkStyles(node.дети ?? [], base | СТИЛЬ_ВИДА[node.т as SpanKind], mark);
    }
  }
}

export function стилиИсходника(text: string): Uint8Array {
  const styles = new Uint8Array(text.length);
  for (const section of участки(text)) {
    for (const [from, to] of section.знаки) for (let i = from; i < to; i += 1) styles[i] = СТИЛЬ.ЗНАК;
    const toSource = (i: number) => (section.карта ? section.карта[i] : i);
    walkStyles(разобрать(section.текст), section.цитата ? СТИЛЬ.ЦИТАТА : 0, (i, style) => {
      styles[toSource(i)] = style;
    });
  }
  return styles;
}

export interface MarkupSpan {
  вид: Exclude<MarkupNodeKind, 'текст'>;
  от: number;
  до: number;
  тело?: [number, number];
  знак: string;
}

export function спаныИсходника(text: string): MarkupSpan[] {
  const out: MarkupSpan[] = [];
  for (const section of участки(text)) {
    const map = (i: number) => (section.карта ? section.карта[i] : i);
    const visit = (nodes: MarkupNode[]) => {
      for (const node of nodes) {
        if (node.т === 'текст') continue;
        const body = node.тело ? ([map(node.тело[0]), map(node.тело[1])] as [number, number]) : undefined;
        const opening = node.тело ? section.текст.slice(node.от, node.тело[0]) : section.текст.slice(node.от, node.от + 1);
        out.push({ вид: node.т, от: map(node.от), до: map(node.до), тело: body, знак: opening });
        if (node.дети) visit(node.дети);
      }
    };
    visit(разобрать(section.текст));
  }
  return out;
}

function plain(text: string, nodes: MarkupNode[], spoiler: string): string {
  let out = '';
  for (const node of nodes) {
    if (node.т === 'текст') out += text.slice(node.от, node.до);
    else if (node.т === 'экран') out += text[node.от + 1];
    else if (node.т === 'код' || node.т === 'блок') out += text.slice(...(node.тело as [number, number]));
    else if (node.т === 'спойлер') out += spoiler;
    else out += plain(text, node.дети ?? [], spoiler);
  }
  return out;
}

// Where a bold-only text may stop being plain: a marker or a quote sign. Searched with `test` from
// `lastIndex`, which the engine does natively and without a result object.
const BOLD_ONLY_STOP = /[\\`*_~|>]/g;

/**
 * The plain text of a text whose only markup is closed bold runs (`**слово**`), read in one pass; null
 * for any other text. Such a run's body holds no marker, so the parser takes it as bold and nothing
 * else; a marker of another kind, a quote, a link (whose markers the parser keeps) or a run that does
 * not close sends the text to the parser.
 */
function boldOnlyPlain(text: string): string | null {
  let out = '';
  let done = 0;
  BOLD_ONLY_STOP.lastIndex = 0;
  while (BOLD_ONLY_STOP.test(text)) {
    const open = BOLD_ONLY_STOP.lastIndex - 1;
    if (text.charCodeAt(open) !== 0x2a || text.charCodeAt(open + 1) !== 0x2a) return null;
    // The parser's step budget never runs out on a text shorter than it: each run costs its length.
    if (done === 0 && (text.length >= STEP_BUDGET || mayHoldLink(text))) return null;
    BOLD_ONLY_STOP.lastIndex = open + 2;
    if (!BOLD_ONLY_STOP.test(text)) return null;
    const close = BOLD_ONLY_STOP.lastIndex - 1;
    if (close === open + 2 || text.charCodeAt(close) !== 0x2a || text.charCodeAt(close + 1) !== 0x2a || text.charCodeAt(close + 2) === 0x2a) return null;
    out += text.slice(done, open) + text.slice(open + 2, close);
    done = close + 2;
    BOLD_ONLY_STOP.lastIndex = done;
  }
  return done === 0 ? text : out + text.slice(done);
}

export function словаБезРазметки(text: string, spoiler = 'спойлер'): string {
  // Most previews hold no markup but bold: they are read without the parser.
  const quick = boldOnlyPlain(text);
  if (quick !== null) return quick;
  // A text without '>' is one section, itself: most previews are made without building it.
  if (!text.includes('>')) return plain(text, разобрать(text), spoiler);
  const sections = участки(text);
  if (sections.length === 1) return plain(sections[0].текст, разобрать(sections[0].текст), spoiler);
  return sections.map((section) => plain(section.текст, разобрать(section.текст), spoiler)).join('\n');
}
