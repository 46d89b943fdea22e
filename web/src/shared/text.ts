// Cleaning of entered text and names, name comparison, number agreement, times and links.

export const DEFAULT_WEBHOOK_NAME = 'Капитан Хук';

const ZWJ = '\u200D';
const CONTROL_FORMAT = /[\p{Cc}\p{Cf}]/gu;
const MARK_RUNS = /(\p{M})(\p{M})\p{M}+/gu;

export function чистыйТекст(text: string, options: { переносы?: boolean } = {}): string {
  const cleaned = text.replace(CONTROL_FORMAT, (char) => (char === ZWJ || (options.переносы && char === '\n') ? char : ''));
  return cleaned.replace(MARK_RUNS, '$1$2').trim();
}

// eslint-disable-next-line no-misleading-character-class -- each code point is matched on its own
const FILLERS = /[\u115F\u1160\u3164\uFFA0\u2800\u17B4\u17B5]/g;
const CHECK_MARKS = /(?:\u2713|\u2714|\u2705|\u2611|\u{1F5F8}|\u{1F5F9})\uFE0F?/gu;

export function чистоеИмя(text: string): string {
  return чистыйТекст(text).replace(FILLERS, '').replace(/\s+/gu, ' ').replace(CHECK_MARKS, '').trim();
}

export function внешнееИмя(text: string, max = 64, fallback = 'Без имени'): string {
  const name = чистоеИмя(text);
  if (name === '') return fallback;
  return firstCodePoints(name, max);
}

/** The first `max` code points of `text`: a cut never splits a surrogate pair. */
export function firstCodePoints(text: string, max: number): string {
  return Array.from(text).slice(0, max).join('');
}

/** The longest start of `text` whose UTF-8 form fits `maxBytes`, cut between code points (a lone
 * surrogate counts as the three bytes of the replacement character it is encoded as). */
export function utf8Prefix(text: string, maxBytes: number): string {
  let bytes = 0;
  let end = 0;
  for (const char of text) {
    const code = char.codePointAt(0) as number;
    const width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (bytes + width > maxBytes) break;
    bytes += width;
    end += char.length;
  }
  return text.slice(0, end);
}

const collator = new Intl.Collator('ru');
const softCollator = new Intl.Collator('ru', { sensitivity: 'base' });
export const сравнитьИмена = (a: string, b: string): number => collator.compare(a, b);
/** Text as typed searches compare it: lower case, with «ё» read as «е». */
export const foldForSearch = (text: string): string => text.toLocaleLowerCase('ru').replaceAll('ё', 'е');

export const сравнитьИменаМягко = (a: string, b: string): number => softCollator.compare(a, b);

export function склонение(n: number, [one, few, many]: readonly [string, string, string]): string {
  const whole = Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 0;
  const by100 = whole % 100;
  if (by100 >= 11 && by100 <= 14) return many;
  const by10 = whole % 10;
  if (by10 === 1) return one;
  if (by10 >= 2 && by10 <= 4) return few;
  return many;
}

/** The number, a blank and its word in the agreeing form: "21 участник", "3 участника". */
export function countWithWord(n: number, forms: readonly [string, string, string]): string {
  return `${n} ${склонение(n, forms)}`;
}

export function участниковСловами(n: number): string {
  return countWithWord(n, ['участник', 'участника', 'участников']);
}

const MONTHS_GENITIVE = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];

function timeOf(value: string | number | Date): number {
  return value instanceof Date ? value.getTime() : typeof value === 'number' ? value : Date.parse(value);
}

export const relativeTime = {
  relative(value: string | number | Date, now = Date.now()): string {
    const at = timeOf(value);
    if (!Number.isFinite(at)) return 'неизвестно когда';
    const ago = now - at;
    if (ago < 60_000) return 'только что';
    if (ago < 3_600_000) return `${Math.floor(ago / 60_000)} мин назад`;
    if (ago < 86_400_000) return `${Math.floor(ago / 3_600_000)} ч назад`;
    if (ago < 30 * 86_400_000) return `${Math.floor(ago / 86_400_000)} дн назад`;
    const date = new Date(at);
    return `${date.getDate()} ${MONTHS_GENITIVE[date.getMonth()]}`;
  },
  absolute(value: string | number | Date): string {
    const at = timeOf(value);
    if (!Number.isFinite(at)) return 'время не сохранилось';
    const date = new Date(at);
    const hh = String(date.getHours()).padStart(2, '0');
    const mm = String(date.getMinutes()).padStart(2, '0');
    return `${date.getDate()} ${MONTHS_GENITIVE[date.getMonth()]} ${date.getFullYear()}, ${hh}:${mm}`;
  },
};

export const LINK_TLDS = [
  'ru', 'su', 'ua', 'by', 'kz', 'com', 'net', 'org', 'io', 'dev', 'app', 'me', 'gg', 'tv', 'gl', 'co', 'cc', 'to', 'sh', 'so', 'ai',
  'xyz', 'info', 'biz', 'pro', 'online', 'site', 'space', 'store', 'shop', 'club', 'team', 'chat', 'link', 'cloud', 'live', 'media',
  'games', 'fun', 'wtf', 'lol', 'top', 'art', 'digital', 'agency', 'studio', 'design', 'email', 'news', 'blog', 'wiki', 'de', 'fr',
  'uk', 'pl', 'cz', 'eu', 'it', 'es', 'nl', 'se', 'fi', 'no', 'tr', 'рф', 'москва', 'онлайн', 'сайт', 'дети', 'укр', 'бел', 'срб',
] as const;

const END_RULE = '(?:[^\\s<]*[^\\s<.,:;!?)\\]}"\'»])?';
export const LINK_SCHEME_SOURCE = `(?:https?:\\/\\/|www\\.)[^\\s<]*[^\\s<.,:;!?)\\]}"'»]`;
const TLD_SOURCE = [...LINK_TLDS].sort((a, b) => b.length - a.length).join('|');
const BARE_SOURCE = `(?:[\\p{L}\\p{N}][\\p{L}\\p{N}-]{0,62}\\.){1,8}(?:${TLD_SOURCE})(?::\\d{2,5})?(?:\\/${END_RULE})?`;
export const LINK_PATTERN = new RegExp(`${LINK_SCHEME_SOURCE}|${BARE_SOURCE}`, 'giu');
export const LINK_PRECEDER = /[\p{L}\p{N}_@./-]/u;

export function linkHref(text: string): string {
  return /^https?:\/\//i.test(text) ? text : `https://${text}`;
}

// Stands where an invite link was cut out, so that the line around it can be tidied afterwards.
const LINK_MARK = '\u0000';
// eslint-disable-next-line no-control-regex -- the mark is a control character so no text contains it
const LINK_MARK_WITH_SPACE = /[ \t]*\u0000[ \t]*/g;

export function безСсылкиПриглашения(text: string, code: string): string {
  const links = [...text.matchAll(new RegExp(LINK_SCHEME_SOURCE, 'giu'))].filter(
    (match) => match[0].includes(`/invite/${code}`) || match[0].includes(`/g/${code}`),
  );
  if (links.length === 0) return text;
  let out = '';
  let from = 0;
  for (const match of links) {
    out += text.slice(from, match.index) + LINK_MARK;
    from = (match.index ?? 0) + match[0].length;
  }
  out += text.slice(from);
  return out
    .split('\n')
    .filter((line) => line.replaceAll(LINK_MARK, '').trim() !== '' || !line.includes(LINK_MARK))
    .map((line) => line.replace(LINK_MARK_WITH_SPACE, ' ').replace(/[ \t]+$/, ''))
    .join('\n')
    .trim();
}

// eslint-disable-next-line no-misleading-character-class -- each code point is matched on its own
const DEFAULT_IGNORABLE = /[\p{Cc}\p{Cf}\u2028\u2029\u034F\u115F\u1160\u17B4\u17B5\u180B-\u180F\u3164\uFE00-\uFE0F\uFFA0]/gu;

export function cleanWebhookName(text: string): string {
  return text.replace(DEFAULT_IGNORABLE, '').replace(/\s+/gu, ' ').trim();
}

export function isReservedWebhookName(name: string): boolean {
  const folded = name.normalize('NFKC').toLowerCase();
  return folded.includes('quorin') || folded.includes('quoval') || ['система', 'system', 'поддержка', 'support'].includes(folded);
}

export function webhookDisplayName(name: string): string {
  const clean = cleanWebhookName(name);
  return clean === '' || isReservedWebhookName(clean) ? DEFAULT_WEBHOOK_NAME : clean;
}

export function notificationAuthor(name: string, isWebhook: boolean): string {
  return isWebhook ? `Вебхук · ${webhookDisplayName(name)}` : name;
}

/** A gate for repeated requests of one kind: a minimum gap and a doubling silence after failures. */
export class BackoffGate {
  failures = 0;
  silentUntil = 0;
  askedAt = -Infinity;
  constructor(
    readonly пауза = 250,
    readonly часы: () => number = Date.now,
  ) {}
  можно(): boolean {
    const now = this.часы();
    return now >= this.silentUntil && now - this.askedAt >= this.пауза;
  }
  спросили(): void {
    this.askedAt = this.часы();
  }
  отказ(): void {
    this.failures += 1;
    this.silentUntil = this.часы() + Math.min(1000 * 2 ** (this.failures - 1), 30_000);
  }
  удача(): void {
    this.failures = 0;
    this.silentUntil = 0;
  }
  сброс(): void {
    this.удача();
    this.askedAt = -Infinity;
  }
  ждать(): number {
    return Math.max(0, this.silentUntil - this.часы());
  }
  подрядОтказов(): number {
    return this.failures;
  }
}

export const backoff = (пауза?: number, часы?: () => number): BackoffGate => new BackoffGate(пауза, часы);
