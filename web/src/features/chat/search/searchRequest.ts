// The service request of a search run: its words and tokens turned into the address and parameters,
// or the reason the run is refused. Dates are the local midnights of the user's days.
import { SEVERAL_MAX, WHOLE_SERVER, type SearchToken, type SearchDraft } from './tokens';

export type Order = 'новые' | 'старые';
export type Refusal = 'мало букв' | 'пусто';

export interface RunPlace {
  канал: string;
  /** Null in a conversation. */
  сервер: string | null;
}

export type BuiltRequest = { refused: Refusal } | { path: string; params: URLSearchParams };

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function localMidnight(date: string, addDays = 0): Date | null {
  const match = DAY.exec(date);
  if (!match) return null;
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + addDays);
}

function daysAgo(now: Date, days: number): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - days);
}

const latest = (dates: (Date | null)[]): Date | null => dates.filter((date): date is Date => date !== null).reduce<Date | null>((a, b) => (a && a > b ? a : b), null);
const earliest = (dates: (Date | null)[]): Date | null => dates.filter((date): date is Date => date !== null).reduce<Date | null>((a, b) => (a && a < b ? a : b), null);

export const wordsOf = (text: string): string => text.trim().replace(/\s+/g, ' ');

/** Whether the query would be refused, and why. */
export function refusalOf(query: SearchDraft, place: RunPlace): Refusal | null {
  const words = wordsOf(query.текст);
  const length = [...words].length;
  if (length > 0 && length < 3) return 'мало букв';
  const tokens = place.сервер ? query.жетоны : query.жетоны.filter((token) => token.вид !== 'в');
  if (length === 0 && !tokens.some((token) => token.вид !== 'в')) return 'пусто';
  return null;
}

export function buildSearchRequest(query: SearchDraft, place: RunPlace, order: Order, now = new Date()): BuiltRequest {
  const refused = refusalOf(query, place);
  if (refused) return { refused };
  const tokens: SearchToken[] = place.сервер ? query.жетоны : query.жетоны.filter((token) => token.вид !== 'в');
  const valuesOf = (вид: SearchToken['вид']) => tokens.filter((token) => token.вид === вид).map((token) => token.значение).slice(0, SEVERAL_MAX);
  const one = (вид: SearchToken['вид']) => tokens.find((token) => token.вид === вид)?.значение;
  const params = new URLSearchParams();
  const words = wordsOf(query.текст);
  if (words) params.set('q', words);
  for (const [вид, name] of [['от', 'from'], ['упоминает', 'mentions'], ['имеет', 'has']] as const) {
    const values = valuesOf(вид);
    if (values.length > 0) params.set(name, values.join(','));
  }
  const pinned = one('закреплено');
  if (pinned === 'true' || pinned === 'false') params.set('pinned', pinned);
  const during = one('во время');
  const when = Number(one('когда'));
  const after = latest([
    localMidnight(one('после') ?? '', 1),
    localMidnight(during ?? ''),
    Number.isInteger(when) && when > 0 ? daysAgo(now, when - 1) : null,
  ]);
  const until = earliest([localMidnight(one('до') ?? ''), localMidnight(during ?? '', 1)]);
  if (after) params.set('after', after.toISOString());
  if (until) params.set('until', until.toISOString());
  if (order === 'старые') params.set('order', 'asc');
  const channels = valuesOf('в');
  if (place.сервер && channels.length > 0) {
    const named = channels.filter((value) => value !== WHOLE_SERVER);
    if (named.length > 0) params.set('in', named.join(','));
    return { path: `/api/guilds/${encodeURIComponent(place.сервер)}/search`, params };
  }
  return { path: `/api/channels/${encodeURIComponent(place.канал)}/search`, params };
}
