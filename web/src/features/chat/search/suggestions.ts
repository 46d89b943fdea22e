// What the search field's dropdown offers: an operator's values while one is pending, the filters
// and the history for an empty query, else the run itself and the people and channels the last
// word may stand for.
import { writeDay } from '../../../kit/calendar';
import { refusalOf, type RunPlace } from './searchRequest';
import { addToken, HAS_KINDS, PINNED_CHOICES, WHEN_CHOICES, WHOLE_SERVER, WHOLE_SERVER_LABEL, type TokenKind, type SearchToken, type SearchDraft } from './tokens';
import { foldForSearch } from '../../../shared/text';

export interface Person {
  id: string;
  name: string;
  second: string | null;
}
export interface ChannelChoice {
  id: string;
  name: string;
  category: string | null;
}

export type Suggestion =
  | { key: string; group: string; label: string; sub?: string; does: 'token'; token: SearchToken; replacesWord?: boolean }
  | { key: string; group: string; label: string; sub?: string; does: 'operator'; вид: TokenKind }
  | { key: string; group: string; label: string; sub?: string; does: 'run' | 'whole-server' | 'filters' | 'pick-date'; disabled?: string }
  | { key: string; group: string; label: string; sub?: string; does: 'history'; entry: SearchDraft };

export interface SuggestionInput {
  query: SearchDraft;
  pending: TokenKind | null;
  /** What was typed after a pending operator. */
  typed: string;
  place: RunPlace;
  people: readonly Person[];
  channels: readonly ChannelChoice[];
  history: readonly SearchDraft[];
  today?: Date;
}

const MATCH_MAX = 8;
const WORD_MATCH_MAX = 3;

/** Names that start with the text (or have a word that does) first, then those that contain it. */
export function matching<T>(items: readonly T[], text: string, nameOf: (item: T) => string[]): T[] {
  const needle = foldForSearch(text.trim());
  if (!needle) return [...items];
  const starts: T[] = [];
  const contains: T[] = [];
  for (const item of items) {
    const names = nameOf(item).map(foldForSearch);
    if (names.some((name) => name.startsWith(needle) || name.split(/\s+/).some((word) => word.startsWith(needle)))) starts.push(item);
    else if (names.some((name) => name.includes(needle))) contains.push(item);
  }
  return [...starts, ...contains];
}

const GROUP_TITLES: Record<TokenKind, string> = {
  от: 'От пользователя',
  в: 'В канале',
  упоминает: 'Упоминает пользователя',
  имеет: 'Имеет',
  до: 'До даты',
  'во время': 'В дату',
  после: 'После даты',
  когда: 'Когда',
  закреплено: 'Закреплено',
};

export const dayLabel = (iso: string) => iso.split('-').reverse().join('.');

/** Year-month-day with a four-digit year, or day.month with an optional .year; impossible dates are null. */
export function parseDay(text: string, today = new Date()): string | null {
  const trimmed = text.trim();
  let y: number, m: number, d: number;
  const iso = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(trimmed);
  const dotted = /^(\d{1,2})\.(\d{1,2})(?:\.(\d{4}))?$/.exec(trimmed);
  if (iso) [y, m, d] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (dotted) [d, m, y] = [Number(dotted[1]), Number(dotted[2]), dotted[3] ? Number(dotted[3]) : today.getFullYear()];
  else return null;
  const date = new Date(y, m - 1, d);
  return date.getFullYear() === y && date.getMonth() === m - 1 && date.getDate() === d ? writeDay(date) : null;
}

const has = (query: SearchDraft, вид: TokenKind, значение: string) => query.жетоны.some((token) => token.вид === вид && token.значение === значение);

function pendingItems(input: SuggestionInput, вид: TokenKind): Suggestion[] {
  const group = GROUP_TITLES[вид];
  const typed = input.typed.trim();
  const tokenItem = (значение: string, подпись: string, sub?: string): Suggestion => ({ key: `${вид}:${значение}`, group, label: подпись, sub, does: 'token', token: { вид, значение, подпись } });
  const fresh = (items: Suggestion[]) => items.filter((item) => item.does !== 'token' || !has(input.query, item.token.вид, item.token.значение));
  const prefix = (label: string) => foldForSearch(label).startsWith(foldForSearch(typed));
  switch (вид) {
    case 'от':
    case 'упоминает': {
      const everyone = вид === 'упоминает' && input.place.сервер && (prefix('everyone') || prefix('все')) ? [tokenItem('everyone', '@everyone')] : [];
      const people = matching(input.people, typed, (person) => [person.name, person.second ?? '']).map((person) => tokenItem(person.id, person.name, person.second ?? undefined));
      return fresh([...everyone, ...people]).slice(0, MATCH_MAX);
    }
    case 'в': {
      const text = typed.replace(/^#/, '');
      const whole = prefix(WHOLE_SERVER_LABEL) ? [tokenItem(WHOLE_SERVER, WHOLE_SERVER_LABEL)] : [];
      const channels = matching(input.channels, text, (channel) => [channel.name]).map((channel) => tokenItem(channel.id, `#${channel.name}`, channel.category ?? undefined));
      return fresh([...whole, ...channels]).slice(0, MATCH_MAX);
    }
    case 'имеет':
      return fresh(HAS_KINDS.filter((kind) => prefix(kind.label)).map((kind) => tokenItem(kind.value, kind.label)));
    case 'когда':
      return fresh(WHEN_CHOICES.map((choice) => tokenItem(choice.value, choice.label)));
    case 'закреплено':
      return fresh(PINNED_CHOICES.map((choice) => tokenItem(choice.value, choice.label)));
    default: {
      const today = input.today ?? new Date();
      const parsed = parseDay(typed, today);
      const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
      const items = [
        ...(parsed ? [tokenItem(parsed, dayLabel(parsed))] : []),
        ...(prefix('сегодня') ? [tokenItem(writeDay(today), 'сегодня')] : []),
        ...(prefix('вчера') ? [tokenItem(writeDay(yesterday), 'вчера')] : []),
      ];
      return [...fresh(items), { key: 'pick-date', group, label: 'Выбрать дату', does: 'pick-date' }];
    }
  }
}

function filterItems(input: SuggestionInput): Suggestion[] {
  const group = 'Фильтры';
  return [
    { key: 'op-от', group, label: 'От конкретного пользователя', sub: 'от: пользователя', does: 'operator', вид: 'от' },
    ...(input.place.сервер && !input.query.жетоны.some((token) => token.вид === 'в')
      ? [{ key: 'op-в', group, label: 'Отправлено в определённом канале', sub: 'в: канале', does: 'operator' as const, вид: 'в' as const }]
      : []),
    { key: 'op-имеет', group, label: 'Поиск определённого типа данных', sub: 'имеет: ссылку, вложение или файл', does: 'operator', вид: 'имеет' },
    { key: 'op-упоминает', group, label: 'Поиск упоминаний конкретного пользователя', sub: 'с упоминанием: пользователя', does: 'operator', вид: 'упоминает' },
    { key: 'filters', group, label: 'Больше фильтров', sub: 'даты, закреплённые и другие фильтры', does: 'filters' },
  ];
}

export function buildSuggestions(input: SuggestionInput): Suggestion[] {
  if (input.pending) return pendingItems(input, input.pending);
  const words = input.query.текст.trim();
  if (!words && input.query.жетоны.length === 0) {
    const history = input.history.slice(0, 5).map((entry, index): Suggestion => ({
      key: `history-${index}`,
      group: 'История',
      label: [...entry.жетоны.map((token) => `${token.вид}: ${token.подпись}`), entry.текст].filter(Boolean).join(' '),
      does: 'history',
      entry,
    }));
    return [
      ...(input.place.сервер ? [{ key: 'whole-server', group: '', label: 'Искать по всему серверу', does: 'whole-server' as const }] : []),
      ...filterItems(input),
      ...history,
    ];
  }
  const refused = refusalOf(input.query, input.place);
  const run: Suggestion = {
    key: 'run',
    group: '',
    label: 'Искать',
    does: 'run',
    disabled: refused === 'мало букв' ? 'нужно от трёх букв' : refused === 'пусто' ? 'добавьте слова или отбор' : undefined,
  };
  const last = words.split(/\s+/).at(-1) ?? '';
  const byWord: Suggestion[] = [];
  if ([...last].length >= 2) {
    const person = (вид: TokenKind) =>
      matching(input.people, last, (item) => [item.name, item.second ?? ''])
        .filter((item) => !has(input.query, вид, item.id))
        .slice(0, WORD_MATCH_MAX)
        .map((item): Suggestion => ({ key: `${вид}:${item.id}`, group: GROUP_TITLES[вид], label: item.name, sub: item.second ?? undefined, does: 'token', token: { вид, значение: item.id, подпись: item.name }, replacesWord: true }));
    byWord.push(...person('от'), ...person('упоминает'));
    if (input.place.сервер) {
      byWord.push(
        ...matching(input.channels, last, (channel) => [channel.name])
          .filter((channel) => !has(input.query, 'в', channel.id))
          .slice(0, WORD_MATCH_MAX)
          .map((channel): Suggestion => ({ key: `в:${channel.id}`, group: 'В канале', label: `#${channel.name}`, sub: channel.category ?? undefined, does: 'token', token: { вид: 'в', значение: channel.id, подпись: `#${channel.name}` }, replacesWord: true })),
      );
    }
  }
  return [run, { key: 'filters', group: '', label: 'Добавить фильтры', does: 'filters' }, ...(byWord.length > 0 ? byWord : filterItems(input))];
}

/** The query after a suggestion's token was picked: the word it stood for goes. */
export function withPicked(query: SearchDraft, token: SearchToken, replacesWord = false): SearchDraft {
  const текст = replacesWord ? query.текст.trim().split(/\s+/).slice(0, -1).join(' ') : query.текст;
  return { текст, жетоны: addToken(query.жетоны, token) };
}
