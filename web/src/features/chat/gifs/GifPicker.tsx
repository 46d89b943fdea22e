// The GIF tab of the composer's expression picker: the service's sections, trending and search in a
// two-column masonry with further pages as the end nears, and the user's favourites. Every answer
// belongs to the sign-in that opened the picker.
import { Star } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { ExpressionTabs, type Expression } from '../../../kit/ExpressionTabs';
import { captureSessionOwner } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { GifFavourite } from '../../../store';
import type { GifCategory } from '../../../shared/wire/bots';
import { useDockedPlace } from '../expressions/useDockedPlace';
import { usePickerClosing } from '../expressions/usePickerClosing';
import { useRetryWhenOnline } from '../expressions/useRetryWhenOnline';
import { FAILURE_TEXT, gifCategories, gifPage, type GifAccess, type GifFailure } from './gifClient';
import { gifLocale } from './gifLocale';
import { gifFromItem, masonry, newItems, stepInMasonry, type GifRecord } from './gifRecords';
import { GifTile, type Announce } from './GifTile';
import './gifPicker.css';

/**
 * What the composer receives: a service GIF with the search it came from (no access when it was
 * picked among the favourites without GIF search), or a favourite that is the user's own picture.
 */
export type GifChoice = { gif: GifRecord; query: string; access: GifAccess | null } | { favourite: GifFavourite };

export interface GifPickerProps {
  anchor: HTMLElement | null;
  onPick(choice: GifChoice): void;
  onUpload(): void;
  onClose(): void;
  onSwitch(next: Expression): void;
}

type View = { вид: 'разделы' } | { вид: 'избранное' } | { вид: 'поиск'; title: string; text: string };
type Results = { key: string; gifs: GifRecord[]; page: number; hasNext: boolean; failed: GifFailure | null; loading: boolean };

const DEBOUNCE_MS = 350;
// Hovering starts no playback until the grid has been still this long.
const SCROLL_SETTLE_MS = 150;
const coarse = () => typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
const locale = () => gifLocale(typeof navigator === 'undefined' ? undefined : navigator.language);

function useResults(access: GifAccess | null, view: View, announce: (text: string) => void) {
  const key = view.вид === 'поиск' ? `${view.text}\u0000${view.title}` : '';
  const [results, setResults] = useState<Results | null>(null);
  const owner = useMemo(() => captureSessionOwner(), []);
  const load = useCallback(
    async (page: number, shown: GifRecord[]) => {
      if (!access || view.вид !== 'поиск') return;
      setResults((state) => ({ key, gifs: shown, page: state?.key === key ? state.page : 0, hasNext: state?.key === key ? state.hasNext : true, failed: null, loading: true }));
      const answer = await gifPage(access, view.text, page, locale());
      if (!owner()) return;
      setResults((state) => {
        if (state?.key !== key) return state;
        if (!answer.ok) return { ...state, failed: answer.почему, loading: false };
        const added = newItems(state.gifs, answer.value.items.map(gifFromItem).filter((gif): gif is GifRecord => gif !== null));
        if (page === 1) announce(added.length > 0 ? `${view.title}: ${added.length} GIF` : `${view.title}: ничего не нашлось`);
        return { key, gifs: [...state.gifs, ...added], page, hasNext: answer.value.hasNext, failed: null, loading: false };
      });
    },
    [access, view, key, owner, announce],
  );
  useEffect(() => {
    if (view.вид !== 'поиск') return;
    // A fresh view starts from its first page.
    const timer = setTimeout(() => void load(1, []));
    return () => clearTimeout(timer);
  }, [key, view.вид, load]);
  const current = results?.key === key ? results : null;
  const more = () => {
    if (current && !current.loading && current.hasNext && !current.failed) void load(current.page + 1, current.gifs);
  };
  const retry = useCallback(() => void load(current ? current.page + (current.gifs.length > 0 ? 1 : 0) || 1 : 1, current?.gifs ?? []), [load, current]);
  useRetryWhenOnline(current?.failed === 'молчит', retry);
  return { results: current, more, retry };
}

function useCategories(access: GifAccess | null) {
  const [state, setState] = useState<{ list: GifCategory[] | null; failed: GifFailure | null; attempt: number }>({ list: null, failed: null, attempt: 0 });
  useEffect(() => {
    if (!access) return;
    const owner = captureSessionOwner();
    let live = true;
    void gifCategories(access, locale()).then((answer) => {
      if (!live || !owner()) return;
      setState((old) => (answer.ok ? { ...old, list: answer.value, failed: null } : { ...old, failed: answer.почему }));
    });
    return () => void (live = false);
  }, [access, state.attempt]);
  const retry = useCallback(() => setState((old) => ({ ...old, failed: null, attempt: old.attempt + 1 })), []);
  useRetryWhenOnline(state.failed === 'молчит', retry);
  return { ...state, retry };
}

/** Whether the grid is being scrolled, read when the pointer enters a tile. */
function useScrolling(): { onScroll: () => void; scrolling: () => boolean } {
  const until = useRef(0);
  return useMemo(() => ({ onScroll: () => void (until.current = Date.now() + SCROLL_SETTLE_MS), scrolling: () => Date.now() < until.current }), []);
}

export function GifPicker({ anchor, onPick, onUpload, onClose, onSwitch }: GifPickerProps) {
  const box = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const access = store.useGifFavourites((state) => state.klipy);
  const favourites = store.useGifFavourites((state) => state.избранные);
  const slots = store.useGifFavourites((state) => state.мест);
  const [text, setText] = useState('');
  const [view, setView] = useState<View>({ вид: 'разделы' });
  const [announcement, setAnnouncement] = useState('');
  const [touch] = useState(coarse);
  const place = useDockedPlace(anchor);
  usePickerClosing(box, onClose);
  const { results, more, retry } = useResults(access, view, setAnnouncement);
  const sections = useCategories(access);
  const [favouritesLoad, setFavouritesLoad] = useState<'грузим' | 'есть' | 'не-пришло'>('грузим');
  const [loadAttempt, setLoadAttempt] = useState(0);
  const grid = useScrolling();

  useEffect(() => {
    let live = true;
    void store.useGifFavourites.getState().загрузить(true).then((result) => live && setFavouritesLoad(result));
    return () => void (live = false);
  }, [loadAttempt]);
  const reloadFavourites = useCallback(() => {
    setFavouritesLoad('грузим');
    setLoadAttempt((n) => n + 1);
  }, []);
  useRetryWhenOnline(favouritesLoad === 'не-пришло', reloadFavourites);
  // Without GIF search the favourites are all there is.
  const shown: View = access ? view : { вид: 'избранное' };

  // Typing settles for a moment before it searches; Enter searches at once.
  useEffect(() => {
    const wanted = text.trim();
    if (wanted === '') return;
    const timer = setTimeout(() => setView({ вид: 'поиск', title: wanted, text: wanted }), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  const home = () => {
    setText('');
    setView({ вид: 'разделы' });
    search.current?.focus();
  };
  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' && text.trim() !== '') {
      event.preventDefault();
      setView({ вид: 'поиск', title: text.trim(), text: text.trim() });
    } else if (event.key === 'ArrowDown') {
      event.preventDefault();
      box.current?.querySelector<HTMLElement>('[data-gif-tile][tabindex="0"], .gif-home button')?.focus();
    }
  };
  const pick = (gif: GifRecord) => {
    onPick({ gif, query: view.вид === 'поиск' ? view.text : '', access });
    onClose();
  };
  const pickFavourite = (favourite: GifFavourite) => {
    onPick(favourite.gif ? { gif: favourite.gif, query: '', access } : { favourite });
    onClose();
  };

  const placeholder = shown.вид === 'избранное' ? 'Поиск GIF · Избранное' : shown.вид === 'поиск' && shown.title !== shown.text ? `Поиск GIF · ${shown.title}` : 'Поиск GIF';
  const footer = favourites ? `Избранное: ${favourites.length} из ${slots}` : 'Избранные GIF';

  return createPortal(
    <div ref={box} className="expression-picker gif-picker" role="dialog" aria-label="Выбор GIF" style={place}>
      <ExpressionTabs текущая="gif" onSwitch={onSwitch} />
      <div className="gif-picker-search">
        {access && shown.вид !== 'разделы' ? (
          <button type="button" className="gif-picker-back" aria-label="Назад к разделам GIF" onClick={home}>
            ←
          </button>
        ) : null}
        <input
          ref={search}
          className="expression-picker-search"
          type="search"
          aria-label="Поиск GIF"
          placeholder={placeholder}
          maxLength={100}
          autoFocus={!!access && !touch}
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onSearchKey}
        />
        {text !== '' ? (
          <button type="button" className="gif-picker-clear" aria-label="Очистить поиск" onClick={home}>
            ×
          </button>
        ) : null}
      </div>
      <div className="expression-picker-grid gif-picker-grid" onScroll={grid.onScroll}>
        {shown.вид === 'разделы' ? (
          <HomeGrid
            favourites={favourites?.length ?? null}
            categories={sections.list}
            failed={sections.failed}
            onRetry={sections.retry}
            onFavourites={() => setView({ вид: 'избранное' })}
            onTrending={() => setView({ вид: 'поиск', title: 'Популярные GIF', text: '' })}
            onCategory={(category) => setView({ вид: 'поиск', title: category.category, text: category.query })}
          />
        ) : shown.вид === 'избранное' ? (
          <FavouritesGrid titled={!access} favourites={favourites} load={favouritesLoad} onReload={reloadFavourites} onPick={pickFavourite} search={search} scrolling={grid.scrolling} announce={setAnnouncement} />
        ) : (
          <ResultsGrid title={shown.title} results={results} onMore={more} onRetry={retry} onPick={pick} search={search} scrolling={grid.scrolling} announce={setAnnouncement} />
        )}
      </div>
      <footer className="expression-picker-foot">
        <span>{footer}</span>
        <button type="button" className="gif-picker-upload" onClick={() => (onClose(), onUpload())}>
          Загрузить GIF
        </button>
        <span className="sr-only" role="status" aria-live="polite">
          {announcement}
        </span>
      </footer>
    </div>,
    document.body,
  );
}

function Failure({ why, onRetry }: { why: GifFailure; onRetry: () => void }) {
  return (
    <p role="alert" className="expression-picker-note">
      {FAILURE_TEXT[why]} <button type="button" onClick={onRetry}>Повторить</button>
    </p>
  );
}

interface HomeProps {
  favourites: number | null;
  categories: GifCategory[] | null;
  failed: GifFailure | null;
  onRetry(): void;
  onFavourites(): void;
  onTrending(): void;
  onCategory(category: GifCategory): void;
}

function HomeGrid({ favourites, categories, failed, onRetry, onFavourites, onTrending, onCategory }: HomeProps) {
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const buttons = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('button')];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: 2, ArrowUp: -2 }[event.key];
    if (at < 0 || step === undefined) return;
    event.preventDefault();
    buttons[Math.max(0, Math.min(buttons.length - 1, at + step))]?.focus();
  };
  return (
    <>
      <h3 className="expression-picker-head">Разделы GIF</h3>
      <div className="gif-home" role="group" aria-label="Разделы GIF" onKeyDown={onKey}>
        <button type="button" className="gif-home-tile" onClick={onFavourites}>
          <Star size={22} weight="fill" aria-hidden="true" /> Избранное
          {favourites !== null ? <span className="sr-only">: {favourites}</span> : null}
        </button>
        <button type="button" className="gif-home-tile" onClick={onTrending}>
          Популярные GIF
        </button>
        {categories === null && !failed ? Array.from({ length: 6 }, (_, index) => <span key={index} className="gif-skeleton" />) : null}
        {(categories ?? []).map((category) => (
          <button key={category.category} type="button" className="gif-home-tile" style={{ backgroundImage: `url("${category.preview_url}")` }} onClick={() => onCategory(category)}>
            <span>{category.category}</span>
          </button>
        ))}
      </div>
      {failed ? <Failure why={failed} onRetry={onRetry} /> : null}
    </>
  );
}

/** The grid's keys: columns and rows of the masonry, ArrowUp from the top back to the search. */
function useMasonryKeys(tiles: ReturnType<typeof masonry>['tiles'], focused: number, setFocused: (index: number) => void, search: RefObject<HTMLInputElement | null>) {
  return (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const to = stepInMasonry(tiles, focused, event.key);
    if (to === null) return;
    event.preventDefault();
    if (to === -1) return search.current?.focus();
    setFocused(to);
    event.currentTarget.querySelector<HTMLElement>(`[data-gif-tile="${to}"]`)?.focus();
  };
}

interface FavouritesProps {
  /** Shown alone (no GIF search): the view carries its own title. */
  titled: boolean;
  favourites: GifFavourite[] | null;
  load: 'грузим' | 'есть' | 'не-пришло';
  onReload(): void;
  onPick(favourite: GifFavourite): void;
  search: RefObject<HTMLInputElement | null>;
  scrolling: () => boolean;
  announce: Announce;
}

function FavouritesGrid({ titled, favourites, load, onReload, onPick, search, scrolling, announce }: FavouritesProps) {
  const [focused, setFocused] = useState(0);
  const list = useMemo(() => favourites ?? [], [favourites]);
  const layout = useMemo(() => masonry(list), [list]);
  const onKey = useMasonryKeys(layout.tiles, focused, setFocused, search);
  const head = titled ? <h3 className="expression-picker-head"> Избранное</h3> : null;
  if (favourites === null && load === 'не-пришло') {
    return (
      <>
        {head}
        <p role="alert" className="expression-picker-note">
          Избранное не загрузилось. <button type="button" onClick={onReload}>Повторить</button>
        </p>
      </>
    );
  }
  if (favourites === null) return <div className="gif-masonry" role="status" aria-label="Загружаем избранное">{[0, 1].map((column) => <div key={column} className="gif-column"><span className="gif-skeleton" /><span className="gif-skeleton" /></div>)}</div>;
  if (favourites.length === 0) {
    return (
      <>
        {head}
        <p className="expression-picker-note">Здесь будут ваши GIF. Нажмите звёздочку на GIF в переписке или в поиске — она появится тут.</p>
      </>
    );
  }
  const columns = [0, 1].map((column) => layout.tiles.filter((tile) => tile.column === column));
  return (
    <>
      {head}
      {list.some((entry) => entry.unavailable) ? (
        <p className="expression-picker-note">
          Часть GIF сейчас недоступна. Они сохранены — их можно убрать или проверить снова. <button type="button" onClick={onReload}>Проверить снова</button>
        </p>
      ) : null}
      <div className="gif-masonry" onKeyDown={onKey}>
        {columns.map((tiles, column) => (
          <div key={column} className="gif-column">
            {tiles.map((tile) => {
              const entry = list[tile.index];
              return (
                <GifTile
                  key={entry.url}
                  gif={entry.gif ?? null}
                  favourite={entry}
                  index={tile.index}
                  ratio={tile.height}
                  tabbable={tile.index === Math.min(focused, list.length - 1)}
                  scrolling={scrolling}
                  announce={announce}
                  onPick={() => onPick(entry)}
                  onFocus={() => setFocused(tile.index)}
                />
              );
            })}
          </div>
        ))}
      </div>
    </>
  );
}

interface ResultsProps {
  title: string;
  results: Results | null;
  onMore(): void;
  onRetry(): void;
  onPick(gif: GifRecord): void;
  search: RefObject<HTMLInputElement | null>;
  scrolling: () => boolean;
  announce: Announce;
}

function ResultsGrid({ title, results, onMore, onRetry, onPick, search, scrolling, announce }: ResultsProps) {
  const end = useRef<HTMLDivElement>(null);
  const [focused, setFocused] = useState(0);
  const gifs = useMemo(() => results?.gifs ?? [], [results]);
  const layout = useMemo(() => masonry(gifs), [gifs]);
  useEffect(() => {
    const mark = end.current;
    if (!mark || typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && onMore(), { root: mark.closest('.gif-picker-grid'), rootMargin: '0px 0px 400px 0px' });
    observer.observe(mark);
    return () => observer.disconnect();
  }, [onMore]);
  const onKey = useMasonryKeys(layout.tiles, focused, setFocused, search);
  if (results && !results.loading && !results.failed && gifs.length === 0) return <p className="expression-picker-note">По запросу «{title}» GIF не нашлось.</p>;
  const columns = [0, 1].map((column) => layout.tiles.filter((tile) => tile.column === column));
  return (
    <>
      {(!results || (results.loading && gifs.length === 0)) ? (
        <div className="gif-masonry" role="status" aria-label={`Загружаем: ${title}`}>
          {[0, 1].map((column) => (
            <div key={column} className="gif-column">
              {[0, 1, 2].map((index) => <span key={index} className="gif-skeleton" />)}
            </div>
          ))}
        </div>
      ) : (
        <div className="gif-masonry" onKeyDown={onKey}>
          {columns.map((tiles, column) => (
            <div key={column} className="gif-column">
              {tiles.map((tile) => (
                <GifTile
                  key={gifs[tile.index].slug}
                  gif={gifs[tile.index]}
                  index={tile.index}
                  ratio={tile.height}
                  tabbable={tile.index === Math.min(focused, gifs.length - 1)}
                  scrolling={scrolling}
                  announce={announce}
                  onPick={() => onPick(gifs[tile.index])}
                  onFocus={() => setFocused(tile.index)}
                />
              ))}
            </div>
          ))}
        </div>
      )}
      {results?.failed ? <Failure why={results.failed} onRetry={onRetry} /> : null}
      <div ref={end} className="gif-end" />
    </>
  );
}
