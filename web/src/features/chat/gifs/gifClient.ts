// Requests to the GIF service: trending, search and categories, straight from the page without
// credentials or referrer. At most four run at once and eight callers wait on one; identical
// requests in flight are shared; pages and the category list are cached until the account changes.
import { registerSignOutCleanup } from '../../../services/session/signOutCleanup';
import { gifCategoriesSchema, gifPageSchema, type GifCategory, type GifItem } from '../../../shared/wire/bots';
import { gifServiceBase } from '../../../shared/gifService';
import { createGeneration } from '../../../shared/generation';
import type { GifLocale } from './gifLocale';

export interface GifAccess {
  key: string;
  customer: string;
}

export type GifFailure = 'занято' | 'предел' | 'молчит';
export type GifAnswer<T> = { ok: true; value: T } | { ok: false; почему: GifFailure };
export interface GifPage {
  items: GifItem[];
  hasNext: boolean;
}

export const PER_PAGE = 24;
const TIMEOUT_MS = 20_000;
const BODY_LIMIT = 16 << 20;
const RUNNING_LIMIT = 4;
const WAITERS_LIMIT = 8;
const CACHE_PAGES = 40;

export const FAILURE_TEXT: Record<GifFailure, string> = {
  'занято': 'Предыдущая загрузка ещё завершается. Попробуйте чуть позже.',
  'предел': 'GIF-сервис просит подождать: слишком много запросов. Попробуйте через минуту.',
  'молчит': 'GIF-сервис не отвечает. Проверьте связь и попробуйте ещё раз.',
};

interface Flight {
  promise: Promise<GifAnswer<unknown>>;
  waiters: number;
}

let flights = new Map<string, Flight>();
let pages = new Map<string, GifPage>();
let categories: GifCategory[] | null = null;
const generation = createGeneration();

/** The body read in chunks, refused past the limit, as UTF-8 JSON; null when it is not. */
async function readJson(response: Response): Promise<unknown> {
  const reader = response.body?.getReader();
  if (!reader) return null;
  let buffer = new Uint8Array(64 * 1024);
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (length + value.length > BODY_LIMIT) {
      void reader.cancel();
      return null;
    }
    if (length + value.length > buffer.length) {
      const grown = new Uint8Array(Math.min(BODY_LIMIT, Math.max(buffer.length * 2, length + value.length)));
      grown.set(buffer.subarray(0, length));
      buffer = grown;
    }
    buffer.set(value, length);
    length += value.length;
  }
  if (length === 0) return null;
  try {
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(buffer.subarray(0, length)));
  } catch {
    return null;
  }
}

async function fetchJson(url: string): Promise<GifAnswer<unknown>> {
  // A timer of our own: the shell's Chromium 102 has no AbortSignal.timeout.
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(), TIMEOUT_MS);
  try {
    const response = await fetch(url, { credentials: 'omit', referrerPolicy: 'no-referrer', signal: limit.signal });
    if (response.status === 429) return { ok: false, почему: 'предел' };
    if (!response.ok) return { ok: false, почему: 'молчит' };
    const body = await readJson(response);
    return body === null ? { ok: false, почему: 'молчит' } : { ok: true, value: body };
  } catch {
    return { ok: false, почему: 'молчит' };
  } finally {
    clearTimeout(timer);
  }
}

/** One request, shared with identical ones in flight, within the limits of running and waiting. */
function shared(url: string): Promise<GifAnswer<unknown>> {
  const flight = flights.get(url);
  if (flight) {
    if (flight.waiters >= WAITERS_LIMIT) return Promise.resolve({ ok: false, почему: 'занято' });
    flight.waiters += 1;
    return flight.promise;
  }
  if (flights.size >= RUNNING_LIMIT) return Promise.resolve({ ok: false, почему: 'занято' });
  const promise = fetchJson(url).finally(() => {
    if (flights.get(url)?.promise === promise) flights.delete(url);
  });
  flights.set(url, { promise, waiters: 1 });
  return promise;
}

const enc = encodeURIComponent;

/** A page of trending GIFs (empty text) or of a search. */
export async function gifPage(access: GifAccess, text: string, page: number, locale: GifLocale): Promise<GifAnswer<GifPage>> {
  const q = text.trim().slice(0, 100);
  const key = [access.key, access.customer, q, page, locale.country].join('\u0000');
  const cached = pages.get(key);
  if (cached) return { ok: true, value: cached };
  const params = new URLSearchParams({ page: String(page), per_page: String(PER_PAGE), customer_id: access.customer, locale: locale.country.toLowerCase(), format_filter: 'mp4,webp,jpg', content_filter: 'medium' });
  if (q !== '') params.set('q', q);
  const url = `${gifServiceBase()}/${enc(access.key)}/gifs/${q === '' ? 'trending' : 'search'}?${params}`;
  const asked = generation.capture();
  const answer = await shared(url);
  if (!answer.ok) return answer;
  const parsed = gifPageSchema.safeParse(answer.value);
  if (!parsed.success) return { ok: false, почему: 'молчит' };
  const value = { items: parsed.data.data.data, hasNext: parsed.data.data.has_next };
  if (asked()) {
    pages.delete(key);
    pages.set(key, value);
    if (pages.size > CACHE_PAGES) pages.delete(pages.keys().next().value!);
  }
  return { ok: true, value };
}

export async function gifCategories(access: GifAccess, locale: GifLocale): Promise<GifAnswer<GifCategory[]>> {
  if (categories) return { ok: true, value: categories };
  const asked = generation.capture();
  const answer = await shared(`${gifServiceBase()}/${enc(access.key)}/gifs/categories?locale=${enc(`${locale.language}_${locale.country}`)}`);
  if (!answer.ok) return answer;
  const parsed = gifCategoriesSchema.safeParse(answer.value);
  if (!parsed.success) return { ok: false, почему: 'молчит' };
  if (asked()) categories = parsed.data.data.categories;
  return { ok: true, value: parsed.data.data.categories };
}

/** Everything cached and in flight is forgotten: at sign-out and when the account changes. */
export function forgetGifs(): void {
  generation.advance();
  flights = new Map();
  pages = new Map();
  categories = null;
}

registerSignOutCleanup('gif', () => forgetGifs());
