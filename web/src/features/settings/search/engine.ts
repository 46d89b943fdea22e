// Matching and ranking of the settings search over an index of records.
import { distance } from './distance';
import { swapLayout } from './layout';
import { normalize, wordsOf, type Word } from './normalize';
import type { SearchRecord } from './records';
import { isWordForm, synonymCost, synonymsOf } from './words';

type FieldName = 'подпись' | 'подраздел' | 'раздел' | 'описание' | 'искать';
const FIELD_WEIGHTS: readonly [FieldName, number][] = [
  ['подпись', 0],
  ['подраздел', 3],
  ['раздел', 3],
  ['описание', 6],
  ['искать', 7],
];
const SWAPPED_COST = 2;
const MARKED: readonly FieldName[] = ['подпись', 'подраздел', 'описание'];

export type Range = [number, number];

interface Field {
  исходная: string;
  текст: string;
  карта: number[];
  слова: Word[];
}

export interface IndexEntry {
  запись: SearchRecord;
  поля: Partial<Record<FieldName, Field>>;
  порядок: number;
}

export interface SearchIndex {
  записи: IndexEntry[];
  словарь: string[];
  /** Dictionary words by their first letter: every rule but "inside the word" needs it shared. */
  byLetters: Map<string, string[]>;
  /** The matches of query words seen before, so that a query typed on does not match them again. */
  foundWords: Map<string, Map<string, WordMatch>>;
  /** For each dictionary word, the positions of the records that hold it. */
  inRecords: Map<string, number[]>;
  /** The dictionary as one text, each word after a line break, and where each word starts in it. */
  joined: string;
  starts: number[];
  order: Map<SearchRecord, number>;
}

export interface Hit {
  запись: SearchRecord;
  цена: number;
  подсветка: { подпись: Range[]; подраздел: Range[]; описание: Range[] };
}

export interface SearchResult {
  найдено: Hit[];
  раскладка?: string;
  может?: string;
}

function fieldOf(source: string | undefined): Field | undefined {
  if (!source) return undefined;
  const исходная = source.normalize('NFC');
  const { текст, карта } = normalize(исходная);
  return текст === '' ? undefined : { исходная, текст, карта, слова: wordsOf(текст) };
}

/** `sectionTitles`: the page titles by section id, for the `раздел` field of headings and settings. */
export function buildIndex(records: readonly SearchRecord[], sectionTitles: Readonly<Record<string, string>>): SearchIndex {
  const words = new Set<string>();
  const inRecords = new Map<string, number[]>();
  const записи = records.map((запись, порядок): IndexEntry => {
    const поля: IndexEntry['поля'] = {
      подпись: fieldOf(запись.подпись),
      подраздел: fieldOf(запись.подраздел),
      раздел: запись.вид === 'раздел' ? undefined : fieldOf(sectionTitles[запись.раздел]),
      описание: fieldOf(запись.описание),
      искать: fieldOf(запись.искать?.join(' · ')),
    };
    for (const field of Object.values(поля)) {
      for (const { слово } of field?.слова ?? []) {
        words.add(слово);
        const holders = inRecords.get(слово) ?? [];
        if (holders.at(-1) !== порядок) holders.push(порядок);
        inRecords.set(слово, holders);
      }
    }
    return { запись, поля, порядок };
  });
  const словарь = [...words];
  const byLetters = new Map<string, string[]>();
  for (const word of словарь) byLetters.set(word[0]!, [...(byLetters.get(word[0]!) ?? []), word]);
  const starts: number[] = [];
  let joined = '';
  for (const word of словарь) {
    joined += '\n';
    starts.push(joined.length);
    joined += word;
  }
  return { записи, словарь, byLetters, foundWords: new Map(), inRecords, joined, starts, order: new Map(записи.map((entry) => [entry.запись, entry.порядок])) };
}

export interface WordMatch {
  цена: number;
  с: number;
  to: number;
}

const typosAllowed = (length: number) => (length >= 8 ? 2 : length >= 4 ? 1 : 0);

/** The cost of one dictionary word sharing the query word's first letter (without synonyms), or null. */
function directMatch(q: string, d: string): WordMatch | null {
  if (d === q) return { цена: 0, с: 0, to: d.length };
  if (d.startsWith(q)) return { цена: 1, с: 0, to: q.length };
  if (isWordForm(d, q) || isWordForm(q, d)) return { цена: 1, с: 0, to: d.length };
  const inside = q.length >= 3 ? d.indexOf(q, 1) : -1;
  if (inside > 0) return { цена: 3, с: inside, to: inside + q.length };
  const k = typosAllowed(q.length);
  if (k === 0) return null;
  const whole = distance(q, d, k);
  if (whole <= k) return { цена: 3 + whole, с: 0, to: d.length };
  if (d.length <= q.length) return null;
  let best: WordMatch | null = null;
  for (const length of [q.length - 1, q.length, q.length + 1]) {
    if (length < 3 || length > d.length) continue;
    const t = distance(q, d.slice(0, length), k);
    if (t <= k && (!best || 4 + t < best.цена)) best = { цена: 4 + t, с: 0, to: length };
  }
  return best;
}

const REMEMBERED_WORDS = 512;

/** The dictionary word whose text holds the offset: the last start at or before it. */
function wordAt(starts: readonly number[], offset: number): number {
  let [low, high] = [0, starts.length - 1];
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle]! <= offset) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** Every dictionary word the query word matches, at its best cost. */
function matchesOf(q: string, index: SearchIndex): Map<string, WordMatch> {
  const known = index.foundWords.get(q);
  if (known) return known;
  const found = new Map<string, WordMatch>();
  // Equal, prefix, word form and typo all keep the first letter; only "inside" looks everywhere.
  for (const d of index.byLetters.get(q[0]!) ?? []) {
    const match = directMatch(q, d);
    if (match) found.set(d, match);
  }
  if (q.length >= 3) {
    // One pass over the whole dictionary's text; a hit is inside the word holding it.
    for (let at = index.joined.indexOf(q); at >= 0; at = index.joined.indexOf(q, at + 1)) {
      const which = wordAt(index.starts, at);
      const d = index.словарь[which]!;
      const inside = at - index.starts[which]!;
      if (inside > 0 && d[0] !== q[0] && !found.has(d) && inside + q.length <= d.length) found.set(d, { цена: 3, с: inside, to: inside + q.length });
    }
  }
  for (const synonym of synonymsOf(q)) {
    for (const d of index.byLetters.get(synonym[0]!) ?? []) {
      const cost = synonymCost(d, synonym);
      const before = found.get(d);
      if (cost !== null && (!before || cost < before.цена)) found.set(d, { цена: cost, с: 0, to: d.length });
    }
  }
  if (index.foundWords.size >= REMEMBERED_WORDS) index.foundWords.clear();
  index.foundWords.set(q, found);
  return found;
}

/** The source range of a span of a field's normalised text. */
function sourceRange(field: Field, from: number, to: number): Range {
  const start = field.карта[from]!;
  const last = field.карта[to - 1]!;
  const width = field.исходная.codePointAt(last)! > 0xffff ? 2 : 1;
  return [start, last + width];
}

function merged(ranges: Range[]): Range[] {
  const sorted = [...ranges].sort((a, b) => a[0] - b[0]);
  const out: Range[] = [];
  for (const range of sorted) {
    const last = out.at(-1);
    if (last && range[0] <= last[1]) last[1] = Math.max(last[1], range[1]);
    else out.push([range[0], range[1]]);
  }
  return out;
}

function scoreEntry(entry: IndexEntry, queryText: string, words: readonly string[], matches: readonly Map<string, WordMatch>[], base: number): Hit | null {
  let cost = base;
  let allInLabel = true;
  const marks: Record<string, Range[]> = { подпись: [], подраздел: [], описание: [] };
  for (let index = 0; index < words.length; index += 1) {
    const found = matches[index]!;
    let price = Infinity;
    let bestField: FieldName = 'подпись';
    let bestFrom = 0;
    let bestTo = 0;
    for (const [name, weight] of FIELD_WEIGHTS) {
      const field = entry.поля[name];
      if (!field || weight >= price) continue;
      const слова = field.слова;
      for (let position = 0; position < слова.length; position += 1) {
        const word = слова[position]!;
        const match = found.get(word.слово);
        if (!match) continue;
        const here = weight + match.цена + (name === 'подпись' && position > 0 ? 1 : 0);
        if (here < price) {
          price = here;
          bestField = name;
          bestFrom = word.с + match.с;
          bestTo = word.с + match.to;
        }
      }
    }
    if (price === Infinity) return null;
    cost += price;
    if (bestField !== 'подпись') allInLabel = false;
    if (MARKED.includes(bestField)) marks[bestField]!.push(sourceRange(entry.поля[bestField]!, bestFrom, bestTo));
  }
  const label = entry.поля.подпись;
  const at = label ? ` ${label.текст}`.indexOf(` ${queryText}`) : -1;
  if (label && at >= 0) {
    cost -= at === 0 ? 3 : 2;
    marks.подпись!.push(sourceRange(label, at, at + queryText.length));
  }
  if (allInLabel && entry.запись.вид === 'раздел') cost -= 1;
  return { запись: entry.запись, цена: cost, подсветка: { подпись: merged(marks.подпись!), подраздел: merged(marks.подраздел!), описание: merged(marks.описание!) } };
}

/** The records that hold a match of every query word: only they are scored. */
function candidates(index: SearchIndex, matches: readonly Map<string, WordMatch>[]): Set<number> {
  let kept: Set<number> | null = null;
  for (const found of matches) {
    const holders = new Set<number>();
    for (const word of found.keys()) for (const at of index.inRecords.get(word) ?? []) if (!kept || kept.has(at)) holders.add(at);
    kept = holders;
    if (kept.size === 0) break;
  }
  return kept ?? new Set();
}

function scoreAll(index: SearchIndex, queryText: string, base: number): (Hit | null)[] {
  const words = [...new Set(wordsOf(queryText).map((word) => word.слово))];
  if (words.length === 0) return index.записи.map(() => null);
  const matches = words.map((word) => matchesOf(word, index));
  const kept = candidates(index, matches);
  return index.записи.map((entry, at) => (kept.has(at) ? scoreEntry(entry, queryText, words, matches, base) : null));
}

const finds = (index: SearchIndex, queryText: string) => scoreAll(index, queryText, 0).some(Boolean);

/** The nearest query that finds something, for a query that found nothing. */
function suggestionFor(index: SearchIndex, queryText: string): string | undefined {
  const known = new Set(index.словарь);
  const candidates = index.словарь.filter((word) => word.length >= 3);
  const list: string[] = [];
  for (const { слово } of wordsOf(queryText)) {
    if (known.has(слово)) {
      list.push(слово);
      continue;
    }
    const k = слово.length >= 6 ? 2 : 1;
    let nearest: string | null = null;
    let least = k + 1;
    for (const word of candidates) {
      const t = distance(слово, word, k);
      if (t < least) [nearest, least] = [word, t];
    }
    if (nearest) list.push(nearest);
  }
  const tries = [list];
  if (list.length > 1) for (let drop = list.length - 1; drop >= 0; drop -= 1) tries.push(list.filter((_, at) => at !== drop));
  for (const attempt of tries) {
    const text = attempt.join(' ');
    if (text !== '' && text !== queryText && finds(index, text)) return text;
  }
  return undefined;
}

export function searchSettings(index: SearchIndex, query: string): SearchResult {
  const queryText = normalize(query).текст;
  if (queryText === '') return { найдено: [] };
  const swappedRaw = swapLayout(query);
  const swapped = swappedRaw === null ? '' : normalize(swappedRaw).текст;
  const direct = scoreAll(index, queryText, 0);
  const other = swapped === '' || swapped === queryText ? index.записи.map(() => null) : scoreAll(index, swapped, SWAPPED_COST);
  const найдено: Hit[] = [];
  index.записи.forEach((_, at) => {
    const a = direct[at];
    const b = other[at];
    const hit = a && b ? (b.цена < a.цена ? b : a) : (a ?? b);
    if (hit) найдено.push(hit);
  });
  найдено.sort((a, b) => a.цена - b.цена || index.order.get(a.запись)! - index.order.get(b.запись)!);
  if (найдено.length > 0) return direct.some(Boolean) ? { найдено } : { найдено, раскладка: swapped };
  const может = suggestionFor(index, queryText) ?? (swapped === '' ? undefined : suggestionFor(index, swapped));
  return может === undefined || может === queryText ? { найдено } : { найдено, может };
}
