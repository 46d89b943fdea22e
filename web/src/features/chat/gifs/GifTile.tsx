// One tile of the GIF grids: the still under its preview video, the pick button and the star that
// keeps the GIF among the favourites. Playback follows motion settings and whether anyone looks.
import { Star } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { reducedMotion } from '../../../kit/motion';
import { usePageForeground } from '../../../kit/visibility';
import * as store from '../../../store';
import type { GifFavourite } from '../../../store';
import { messageGif, type GifRecord } from './gifRecords';
import './gifPicker.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

/** The star's outcome as the picker's live region says it; silent refusals say nothing. */
export type Announce = (text: string) => void;

const STAR_DONE = { add: 'Добавлено в избранное', remove: 'Убрано из избранного' } as const;

/**
 * Stars or unstars a GIF: a starred one is removed by the address the favourites know it by (a
 * service GIF's still image), an unstarred service GIF is added.
 */
export async function toggleGifStar(gif: GifRecord | null, url: string, starred: boolean, announce: Announce): Promise<void> {
  const favourites = store.useGifFavourites.getState();
  if (!starred && !gif) return;
  const outcome = starred ? await favourites.remove(url) : await favourites.add({ gif: messageGif(gif!) });
  if (outcome.ok) announce(STAR_DONE[starred ? 'remove' : 'add']);
  else if (outcome.текст) announce(outcome.текст);
}

export const useStarred = (url: string): boolean => store.useGifFavourites((state) => state.адреса.has(store.withoutRequest(url)));

export function StarButton({ starred, onToggle, className }: { starred: boolean; onToggle: () => void; className?: string }) {
  return (
    <button type="button" className={className ?? 'gif-star'} aria-label={starred ? 'Убрать из избранного' : 'В избранное'} aria-pressed={starred} data-tip={starred ? 'Убрать из избранного' : 'В избранное'} onClick={onToggle}>
      <Star size={16} weight={starred ? 'fill' : 'regular'} aria-hidden="true" />
    </button>
  );
}

/** The star on a GIF in a message: known favourites are loaded once; a refusal is said in a toast. */
export function MessageGifStar({ gif }: { gif: GifRecord }) {
  const starred = useStarred(gif.webp);
  useEffect(() => void store.useGifFavourites.getState().загрузить(), []);
  const say = (text: string) => {
    if (text !== STAR_DONE.add && text !== STAR_DONE.remove) store.showToast({ вид: 'служебное', id: 'gif-star', authorName: 'Избранные GIF', preview: text, тон: 'отказ' });
  };
  return <StarButton className="gif-star att-gif-star" starred={starred} onToggle={() => void toggleGifStar(gif, gif.webp, starred, say)} />;
}

export interface TileProps {
  /** The service's GIF, or null for a favourite that is the user's own picture. */
  gif: GifRecord | null;
  /** A favourite's own entry, which the tile shows when there is no service GIF. */
  favourite?: GifFavourite;
  index: number;
  ratio: number;
  tabbable: boolean;
  /** Whether the grid is scrolling: hovering then starts nothing. */
  scrolling: () => boolean;
  announce: Announce;
  onPick(): void;
  onFocus(): void;
}

const UNAVAILABLE: Record<string, string> = { unchecked: 'Пока не проверена' };

export function GifTile({ gif, favourite, index, ratio, tabbable, scrolling, announce, onPick, onFocus }: TileProps) {
  const box = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(false);
  const [hot, setHot] = useState(false);
  const [broken, setBroken] = useState(false);
  const active = usePageForeground();
  const reduced = reducedMotion();
  const starredByAddress = useStarred(gif?.webp ?? favourite?.url ?? '');
  const starred = favourite ? true : starredByAddress;
  useEffect(() => {
    const element = box.current;
    if (!element || typeof IntersectionObserver !== 'function') return setNear(true);
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && setNear(true), { root: element.closest('.gif-picker-grid'), rootMargin: '120px 0px' });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const toggleStar = () => void toggleGifStar(gif, favourite?.url ?? gif?.webp ?? '', starred, announce);
  const state = favourite?.unavailable ? (UNAVAILABLE[favourite.unavailable] ?? 'Нет доступа') : null;
  if (state) {
    return (
      <div ref={box} className="gif-tile" data-unavailable="" style={{ aspectRatio: `1 / ${ratio}` }}>
        <span className="gif-broken" role="img" aria-label={`GIF: ${state}. Можно убрать из избранного`}>
          {state}
        </span>
        <StarButton starred onToggle={toggleStar} />
      </div>
    );
  }
  const plays = near && !!gif && (reduced ? hot : active);
  const preview = gif ? (gif.превью ?? { mp4: gif.mp4, jpg: gif.jpg }) : null;
  const title = gif?.title;
  const label = title ? `Отправить GIF «${title}»` : 'Отправить GIF';
  const still = gif ? (reduced ? gif.jpg : gif.webp) : reduced ? (favourite?.thumbUrl ?? '') : (favourite?.url ?? '');
  return (
    <div ref={box} className="gif-tile" style={{ aspectRatio: `1 / ${ratio}` }} onPointerEnter={() => !scrolling() && setHot(true)} onPointerLeave={() => setHot(false)}>
      {broken ? (
        <span className="gif-broken">Недоступна</span>
      ) : (
        <button type="button" data-gif-tile={index} tabIndex={tabbable ? 0 : -1} aria-label={label} onClick={onPick} onFocus={() => (setHot(true), onFocus())} onBlur={() => setHot(false)}>
          <img src={resolveApiUrlMaybe(still)} alt="" onError={() => setBroken(true)} draggable={false} />
          {plays && preview ? <video src={resolveApiUrlMaybe(preview.mp4)} muted loop playsInline autoPlay disablePictureInPicture aria-hidden="true" /> : null}
        </button>
      )}
      <StarButton starred={starred} onToggle={toggleStar} />
    </div>
  );
}
