// The user's favourite GIFs kept by the service. A change is shown at once and undone at its old
// place when the service refuses it; only one change per address runs at a time.
import type { z } from 'zod';
import { create } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { loadWireValidation, checkSafely } from '../../shared/wireValidation';
import type { gifFavoriteSchema, gifFavoritesFrameSchema, gifFavoritesSchema, gifAccessSchema, messageGifSchema } from '../../shared/wire/bots';
import { текстНеСохранилось } from '../../services/refusals/refusalTexts';
import { OneAtATime } from '../core/serialLoad';
import { createSessionEpoch } from '../core/sessionEpoch';

export type GifFavourite = z.infer<typeof gifFavoriteSchema>;
type ProviderGif = z.infer<typeof messageGifSchema>;
export type OwnGif = { url: string; thumbUrl: string; width: number; height: number; кадров?: number };
export type GifOutcome = { ok: true } | { ok: false; текст?: string };

const RELOAD_GAP_MS = 2000;
const BUSY_TEXT = 'Изменение этой GIF ещё сохраняется. Дождитесь завершения.';
const NOT_OWN_TEXT = 'Это не картинка из переписки';
const OWN_PICTURE = /^\/(?:m|uploads)\/[0-9a-f]{32}\.webp$/;

export const withoutRequest = (url: string): string => url.split(/[?#]/)[0];
/** Only the service's own stored pictures count as the user's own GIFs; stored files do not. */
export const isOwnGif = (url: string): boolean => OWN_PICTURE.test(withoutRequest(url));

interface GifFavourites {
  избранные: GifFavourite[] | null;
  мест: number;
  klipy: z.infer<typeof gifAccessSchema> | null;
  адреса: ReadonlySet<string>;
  загрузить(force?: boolean, owner?: () => boolean): Promise<'есть' | 'не-пришло'>;
  кадр(frame: unknown): void;
  add(what: { gif: ProviderGif } | OwnGif): Promise<GifOutcome>;
  remove(url: string): Promise<GifOutcome>;
  reset(): void;
}

const epoch = createSessionEpoch();
let загрузка = new OneAtATime<'есть' | 'не-пришло'>();
let changing = new Set<string>();
let editsStarted = 0;
let rereadAt = -Infinity;
let deferredReread: ReturnType<typeof setTimeout> | null = null;

const списком = (favourites: GifFavourite[]) => ({ избранные: favourites, адреса: new Set(favourites.map((item) => withoutRequest(item.url))) });
const без = (list: GifFavourite[], key: string) => list.filter((item) => withoutRequest(item.url) !== key);

export const useGifFavourites = create<GifFavourites>((set, get) => {
  function applyChange(change: (list: GifFavourite[]) => GifFavourite[]): void {
    const list = get().избранные;
    if (list) set(списком(change(list)));
  }

  async function load(owner: () => boolean, current: () => boolean): Promise<'есть' | 'не-пришло'> {
    const edits = editsStarted;
    const outcome = await запрос('/api/me/gifs');
    if (!outcome.ok || !current() || !owner()) return 'не-пришло';
    const body = await outcome.json();
    await loadWireValidation().catch(() => null);
    const parsed = checkSafely('gifFavoritesSchema', body);
    // A change that started meanwhile may be missing from this answer, even one already done.
    if (!parsed.success || !current() || !owner() || changing.size > 0 || editsStarted !== edits) return 'не-пришло';
    const { favorites, max, klipy } = parsed.data as z.infer<typeof gifFavoritesSchema>;
    set({ ...списком(favorites), мест: max, klipy });
    return 'есть';
  }

  async function edit(entryUrl: string, local: (list: GifFavourite[]) => GifFavourite[], init: RequestInit): Promise<GifOutcome> {
    const key = withoutRequest(entryUrl);
    if (changing.has(key)) return { ok: false, текст: BUSY_TEXT };
    const owner = captureSessionOwner();
    const current = epoch.capture();
    const running = changing;
    const before = get().избранные ?? [];
    const at = before.findIndex((item) => withoutRequest(item.url) === key);
    running.add(key);
    editsStarted += 1;
    applyChange(local);
    const outcome = await запрос('/api/me/gifs', { ...init, headers: { 'content-type': 'application/json' } });
    const answer = outcome.ok ? ((await outcome.json()) as { ok?: unknown } | null) : null;
    running.delete(key);
    if (!current() || !owner()) return { ok: false };
    if (answer?.ok === true) return { ok: true };
    applyChange((list) => {
      const restored = без(list, key);
      if (at >= 0) restored.splice(Math.min(at, restored.length), 0, before[at]);
      return restored;
    });
    return { ok: false, текст: текстНеСохранилось(outcome) };
  }

  function rereadLater(): void {
    if (deferredReread !== null || get().избранные === null) return;
    const run = () => {
      deferredReread = null;
      rereadAt = Date.now();
      void get().загрузить(true);
    };
    const wait = rereadAt + RELOAD_GAP_MS - Date.now();
    if (wait <= 0) run();
    else deferredReread = setTimeout(run, wait);
  }

  return {
    избранные: null,
    мест: 0,
    klipy: null,
    адреса: new Set(),
    загрузить(force = false, owner = captureSessionOwner()) {
      if (changing.size > 0) return Promise.resolve(get().избранные ? 'есть' : 'не-пришло');
      if (!force && get().избранные) return Promise.resolve('есть');
      const current = epoch.capture();
      return загрузка.run(() => load(owner, current));
    },
    кадр(frame) {
      const parsed = checkSafely('gifFavoritesFrameSchema', frame);
      if (!parsed.success) return rereadLater();
      const change = parsed.data as z.infer<typeof gifFavoritesFrameSchema>;
      if (change.op === 'add') applyChange((list) => [change.item, ...без(list, withoutRequest(change.item.url))]);
      else applyChange((list) => без(list, withoutRequest(change.url)));
    },
    add(what) {
      const addedAt = new Date().toISOString();
      if ('gif' in what) {
        const { gif } = what;
        const entry: GifFavourite = { url: gif.webp, thumbUrl: gif.jpg, width: gif.width, height: gif.height, gif, addedAt };
        return edit(entry.url, (list) => [entry, ...без(list, withoutRequest(entry.url))], { method: 'PUT', body: JSON.stringify({ gif }) });
      }
      if (!isOwnGif(what.url)) return Promise.resolve({ ok: false, текст: NOT_OWN_TEXT });
      const own: OwnGif = { url: what.url, thumbUrl: what.thumbUrl, width: what.width, height: what.height, ...(what.кадров !== undefined ? { кадров: what.кадров } : {}) };
      const entry: GifFavourite = { ...own, addedAt };
      return edit(own.url, (list) => [entry, ...без(list, withoutRequest(own.url))], { method: 'PUT', body: JSON.stringify(own) });
    },
    remove(url) {
      return edit(url, (list) => без(list, withoutRequest(url)), { method: 'DELETE', body: JSON.stringify({ url }) });
    },
    reset() {
      epoch.advance();
      загрузка = new OneAtATime();
      changing = new Set();
      rereadAt = -Infinity;
      if (deferredReread !== null) clearTimeout(deferredReread);
      deferredReread = null;
      set({ избранные: null, мест: 0, klipy: null, адреса: new Set() });
    },
  };
});
