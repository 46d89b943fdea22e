// The search query's operators and the rules of adding a token: which names open an operator,
// which kinds take one value and which up to five.
export type TokenKind = 'от' | 'в' | 'упоминает' | 'имеет' | 'до' | 'во время' | 'после' | 'когда' | 'закреплено';

export interface SearchToken {
  вид: TokenKind;
  значение: string;
  подпись: string;
}

export interface SearchDraft {
  текст: string;
  жетоны: SearchToken[];
}

interface Operator {
  вид: TokenKind;
  /** The first name is the one shown. */
  names: readonly string[];
  several: boolean;
}

export const OPERATORS: readonly Operator[] = [
  { вид: 'от', names: ['от', 'from'], several: true },
  { вид: 'в', names: ['в', 'in'], several: true },
  { вид: 'упоминает', names: ['с упоминанием', 'упоминает', 'mentions'], several: true },
  { вид: 'имеет', names: ['имеет', 'has'], several: true },
  { вид: 'до', names: ['до', 'before'], several: false },
  { вид: 'во время', names: ['во время', 'during'], several: false },
  { вид: 'после', names: ['после', 'after'], several: false },
  { вид: 'когда', names: ['когда'], several: false },
  { вид: 'закреплено', names: ['закреплено', 'pinned'], several: false },
];

export const KINDS = OPERATORS.map((operator) => operator.вид);
export const SEVERAL_MAX = 5;
export const WHOLE_SERVER = '*';
export const WHOLE_SERVER_LABEL = 'весь сервер';

export const HAS_KINDS: readonly { value: string; label: string }[] = [
  { value: 'link', label: 'ссылка' },
  { value: 'embed', label: 'вставка' },
  { value: 'file', label: 'файл' },
  { value: 'image', label: 'изображение' },
  { value: 'sticker', label: 'стикер' },
];
export const WHEN_CHOICES: readonly { value: string; label: string }[] = [
  { value: '1', label: 'сегодня' },
  { value: '7', label: 'неделя' },
  { value: '30', label: 'месяц' },
];
export const PINNED_CHOICES: readonly { value: string; label: string }[] = [
  { value: 'true', label: 'да' },
  { value: 'false', label: 'нет' },
];

const operatorOf = (вид: TokenKind): Operator => OPERATORS.find((operator) => operator.вид === вид)!;
export const shownName = (вид: TokenKind): string => operatorOf(вид).names[0];
export const isKind = (value: unknown): value is TokenKind => typeof value === 'string' && (KINDS as readonly string[]).includes(value);

/** The query with one more token, or the same list when the token adds nothing. */
export function addToken(list: readonly SearchToken[], token: SearchToken): SearchToken[] {
  if (list.some((item) => item.вид === token.вид && item.значение === token.значение)) return [...list];
  if (!operatorOf(token.вид).several) return [...list.filter((item) => item.вид !== token.вид), token];
  let kept = [...list];
  if (token.вид === 'в') kept = kept.filter((item) => item.вид !== 'в' || (token.значение === WHOLE_SERVER ? false : item.значение !== WHOLE_SERVER));
  if (kept.filter((item) => item.вид === token.вид).length >= SEVERAL_MAX) return [...list];
  return [...kept, token];
}

export const removeToken = (list: readonly SearchToken[], token: SearchToken): SearchToken[] =>
  list.filter((item) => !(item.вид === token.вид && item.значение === token.значение));

// Longest first, so "во время:" is not read as "в" followed by more text.
const NAMES = OPERATORS.flatMap((operator) => operator.names.map((name) => ({ name, вид: operator.вид }))).sort((a, b) => b.name.length - a.name.length);

/** Text ending in "<operator name>:" at its start or after a space: the words before it and the kind. */
export function pendingOperator(text: string): { words: string; вид: TokenKind } | null {
  if (!text.endsWith(':')) return null;
  const lower = text.slice(0, -1).toLocaleLowerCase('ru');
  for (const { name, вид } of NAMES) {
    if (!lower.endsWith(name)) continue;
    const before = lower.length - name.length;
    if (before === 0 || /\s/.test(lower[before - 1])) return { words: text.slice(0, before).trimEnd(), вид };
  }
  return null;
}
