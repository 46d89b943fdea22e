// The GIF tab of the composer's expression picker: the service's sections, trending and search in a
// two-column masonry with further pages as the end nears, and the user's favourites. Every answer
// belongs to the sign-in that opened the picker.
import { Star } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { ExpressionTabs, type Expression } from '../../kit/ExpressionTabs';
import { reducedMotion } from '../../kit/motion';
import { usePageForeground } from '../../kit/visibility';
import { captureSessionOwner } from '../../session/useSession';
import * as store from '../../store';
import type { GifCategory } from '../../shared/wire/bots';
import { useDockedPlace } from '../expressions/useDockedPlace';
import { usePickerClosing } from '../expressions/usePickerClosing';
import { useRetryWhenOnline } from '../expressions/useRetryWhenOnline';
import { FAILURE_TEXT, gifCategories, gifPage, type GifAccess, type GifFailure } from './gifClient';
import { gifLocale } from './gifLocale';
import { gifFromItem, masonry, newItems, stepInMasonry, type GifRecord } from './gifRecords';
import './gifPicker.css';

/** What the composer receives: a service GIF with the search it came from. */
export interface GifChoice {
  gif: GifRecord;
  query: string;
  access: GifAccess;
}

export interface GifPickerProps {
  anchor: HTMLElement | null;
  onPick(choice: GifChoice): void;
  onUpload(): void;
  onClose(): void;
  onSwitch(next: Expression): void;
}

type View = { вид: 'разделы' } | { вид: 'поиск'; title: string; text: string };
type Results = { key: string; gifs: GifRecord[]; page: number; hasNext: boolean; failed: GifFailure | null; loading: boolean };

const DEBOUNCE_MS = 350;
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

  useEffect(() => {
    let live = true;
    void store.useGifFavourites.getState().загрузить(true).then((result) => live && setFavouritesLoad(result));
    return () => void (live = false);
  }, []);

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
    if (!access) return;
    onPick({ gif, query: view.вид === 'поиск' ? view.text : '', access });
    onClose();
  };

  const placeholder = view.вид === 'поиск' && view.title !== view.text ? `Поиск GIF · ${view.title}` : 'Поиск GIF';
  const footer = favourites ? `Избранное: ${favourites.length} из ${slots}` : 'Избранные GIF';

  return createPortal(
    <div ref={box} className="expression-picker gif-picker" role="dialog" aria-label="Выбор GIF" style={place}>
      <ExpressionTabs текущая="gif" onSwitch={onSwitch} />
      <div className="gif-picker-search">
        {view.вид === 'поиск' ? (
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
      <div className="expression-picker-grid gif-picker-grid">
        {view.вид === 'разделы' ? (
          <HomeGrid
            access={access}
            favourites={favourites?.length ?? null}
            favouritesLoad={favouritesLoad}
            categories={sections.list}
            failed={sections.failed}
            onRetry={sections.retry}
            onTrending={() => setView({ вид: 'поиск', title: 'Популярные GIF', text: '' })}
            onCategory={(category) => setView({ вид: 'поиск', title: category.category, text: category.query })}
          />
        ) : (
          <ResultsGrid title={view.title} results={results} onMore={more} onRetry={retry} onPick={pick} search={search} />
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
  access: GifAccess | null;
  favourites: number | null;
  favouritesLoad: 'грузим' | 'есть' | 'не-пришло';
  categories: GifCategory[] | null;
  failed: GifFailure | null;
  onRetry(): void;
  onTrending(): void;
  onCategory(category: GifCategory): void;
}

function HomeGrid({ access, favourites, favouritesLoad, categories, failed, onRetry, onTrending, onCategory }: HomeProps) {
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const buttons = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('button')];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: 2, ArrowUp: -2 }[event.key];
    if (at < 0 || step === undefined) return;
    event.preventDefault();
    buttons[Math.max(0, Math.min(buttons.length - 1, at + step))]?.focus();
  };
  if (!access) {
    return <p className="expression-picker-note">{favouritesLoad === 'не-пришло' ? 'Избранное не загрузилось.' : favourites === 0 ? 'Здесь будут ваши GIF. Нажмите звёздочку на GIF в переписке или в поиске — она появится тут.' : ' Избранное'}</p>;
  }
  return (
    <>
      <h3 className="expression-picker-head">Разделы GIF</h3>
      <div className="gif-home" role="group" aria-label="Разделы GIF" onKeyDown={onKey}>
        <button type="button" className="gif-home-tile">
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

interface ResultsProps {
  title: string;
  results: Results | null;
  onMore(): void;
  onRetry(): void;
  onPick(gif: GifRecord): void;
  search: React.RefObject<HTMLInputElement | null>;
}

function ResultsGrid({ title, results, onMore, onRetry, onPick, search }: ResultsProps) {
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
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const to = stepInMasonry(layout.tiles, focused, event.key);
    if (to === null) return;
    event.preventDefault();
    if (to === -1) return search.current?.focus();
    setFocused(to);
    event.currentTarget.querySelector<HTMLElement>(`[data-gif-tile="${to}"]`)?.focus();
  };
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
                <GifTile key={gifs[tile.index].slug} gif={gifs[tile.index]} index={tile.index} ratio={tile.height} tabbable={tile.index === Math.min(focused, gifs.length - 1)} onPick={onPick} onFocus={() => setFocused(tile.index)} />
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

interface TileProps {
  gif: GifRecord;
  index: number;
  ratio: number;
  tabbable: boolean;
  onPick(gif: GifRecord): void;
  onFocus(): void;
}

function GifTile({ gif, index, ratio, tabbable, onPick, onFocus }: TileProps) {
  const box = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(false);
  const [hot, setHot] = useState(false);
  const [broken, setBroken] = useState(false);
  const active = usePageForeground();
  const reduced = reducedMotion();
  useEffect(() => {
    const element = box.current;
    if (!element || typeof IntersectionObserver !== 'function') return setNear(true);
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && setNear(true), { root: element.closest('.gif-picker-grid'), rootMargin: '120px 0px' });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const plays = near && (reduced ? hot : active);
  const preview = gif.превью ?? { mp4: gif.mp4, jpg: gif.jpg };
  const label = gif.title ? `Отправить GIF «${gif.title}»` : 'Отправить GIF';
  return (
    <div ref={box} className="gif-tile" style={{ aspectRatio: `1 / ${ratio}` }} onPointerEnter={() => setHot(true)} onPointerLeave={() => setHot(false)}>
      {broken ? (
        <span className="gif-broken">Недоступна</span>
      ) : (
        <button type="button" data-gif-tile={index} tabIndex={tabbable ? 0 : -1} aria-label={label} onClick={() => onPick(gif)} onFocus={() => (setHot(true), onFocus())} onBlur={() => setHot(false)}>
          <img src={reduced ? gif.jpg : gif.webp} alt="" onError={() => setBroken(true)} draggable={false} />
          {plays ? <video src={preview.mp4} muted loop playsInline autoPlay disablePictureInPicture aria-hidden="true" /> : null}
        </button>
      )}
    </div>
  );
}
