// Past searches per account and scope, in local storage: the 20 most recent scopes with up to 5
// entries each. Whatever does not read as an entry is dropped on reading; sign-out removes every
// key of the prefix.
import { isKind, type SearchToken, type SearchDraft } from './tokens';
import { STORAGE_KEYS } from '../../../shared/storageKeys';

const PREFIX = STORAGE_KEYS.searchHistoryPrefix;
const SCOPES_MAX = 20;
const ENTRIES_MAX = 5;
const TEXT_MAX = 200;
const TOKENS_MAX = 16;
const VALUE_MAX = 64;
const LABEL_MAX = 120;

interface Scope {
  когда: number;
  записи: SearchDraft[];
}
type Book = Record<string, Scope>;

const keyOf = (accountId: string) => `${PREFIX}${accountId}`;

function readToken(raw: unknown): SearchToken | null {
  const token = raw as Partial<Record<keyof SearchToken, unknown>> | null;
  if (!token || !isKind(token.вид)) return null;
  const { значение, подпись } = token;
  if (typeof значение !== 'string' || значение.length < 1 || значение.length > VALUE_MAX) return null;
  if (typeof подпись !== 'string' || подпись.length > LABEL_MAX) return null;
  return { вид: token.вид, значение, подпись };
}

function readEntry(raw: unknown): SearchDraft | null {
  const entry = raw as { текст?: unknown; жетоны?: unknown } | null;
  if (!entry || typeof entry.текст !== 'string' || !Array.isArray(entry.жетоны)) return null;
  const жетоны = entry.жетоны.slice(0, TOKENS_MAX).map(readToken).filter((token): token is SearchToken => token !== null);
  return { текст: entry.текст.slice(0, TEXT_MAX), жетоны };
}

function readBook(accountId: string): Book {
  let raw: unknown;
  try {
    raw = JSON.parse(localStorage.getItem(keyOf(accountId)) ?? '{}');
  } catch {
    return {};
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const book: Book = {};
  const scopes = Object.entries(raw as Record<string, unknown>)
    .map(([scope, value]) => {
      const item = value as { когда?: unknown; записи?: unknown } | null;
      if (!item || typeof item.когда !== 'number' || !Array.isArray(item.записи)) return null;
      const записи = item.записи.map(readEntry).filter((entry): entry is SearchDraft => entry !== null).slice(0, ENTRIES_MAX);
      return записи.length > 0 ? ([scope, { когда: item.когда, записи }] as const) : null;
    })
    .filter((item) => item !== null)
    .sort((a, b) => b[1].когда - a[1].когда)
    .slice(0, SCOPES_MAX);
  for (const [scope, value] of scopes) book[scope] = value;
  return book;
}

function writeBook(accountId: string, book: Book): void {
  try {
    if (Object.keys(book).length === 0) localStorage.removeItem(keyOf(accountId));
    else localStorage.setItem(keyOf(accountId), JSON.stringify(book));
  } catch {
    // A full or closed storage keeps the history it had.
  }
}

/** Two searches are the same when their tokens and their words are. */
function sameKey(entry: SearchDraft): string {
  const tokens = entry.жетоны.map((token) => `${token.вид}=${token.значение}`).sort();
  return `${tokens.join('&')}|${entry.текст.trim().toLocaleLowerCase('ru').replace(/\s+/g, ' ')}`;
}

export function запомнитьПоиск(accountId: string, scope: string, query: SearchDraft): void {
  const entry = readEntry({ текст: query.текст.trim(), жетоны: query.жетоны });
  if (!entry || (entry.текст === '' && entry.жетоны.length === 0)) return;
  const book = readBook(accountId);
  const key = sameKey(entry);
  const записи = [entry, ...(book[scope]?.записи ?? []).filter((item) => sameKey(item) !== key)].slice(0, ENTRIES_MAX);
  const others = Object.entries(book)
    .filter(([name]) => name !== scope)
    .slice(0, SCOPES_MAX - 1);
  writeBook(accountId, Object.fromEntries([[scope, { когда: Date.now(), записи }], ...others]));
}

export function историяПоиска(accountId: string, scope: string): SearchDraft[] {
  return readBook(accountId)[scope]?.записи ?? [];
}

export function очиститьИсториюПоиска(accountId: string, scope: string): void {
  const book = readBook(accountId);
  delete book[scope];
  writeBook(accountId, book);
}
