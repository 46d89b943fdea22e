// A sticker drawn inside a square: its animation plays only while it may move (motion allowed, the
// user present, and the play mode holds), else its still frame; a picture that fails falls back to
// the still, then to a labelled placeholder.
import { useEffect, useRef, useState } from 'react';
import { reducedMotion } from '../../../kit/motion';
import { useDocumentVisible, useNearViewport, usePageForeground } from '../../../kit/visibility';
import { кадрСтикера, подписьСтикера } from '../../../shared/wire/bots';
import './stickerArt.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export type StickerPlay = 'видим' | 'наведение';

export interface DrawableSticker {
  name: string;
  description?: string;
  url: string;
  width: number;
  height: number;
  animated: boolean;
}

/** The drawn size of a sticker fitted into a square of `size` px. */
export function drawnSize(width: number, height: number, size: number): { width: number; height: number } {
  const longest = Math.max(width, height, 1);
  return { width: Math.max(1, Math.round((width / longest) * size)), height: Math.max(1, Math.round((height / longest) * size)) };
}

/** "Стикер «name»", "Стикер удалён" for a deleted one, or nothing. */
export function stickerLabel(sticker: { name?: string; url?: string } | null | undefined): string | null {
  if (!sticker) return null;
  if (typeof sticker.url !== 'string') return 'Стикер удалён';
  return sticker.name ? `Стикер «${sticker.name}»` : null;
}

/** Whether an animated sticker shows its moving picture now. */
export function stickerMoves(animated: boolean, reduced: boolean, present: boolean, mode: StickerPlay, onScreen: boolean, hovered: boolean): boolean {
  return animated && !reduced && present && (mode === 'видим' ? onScreen : hovered);
}

interface Props {
  sticker: DrawableSticker;
  size: number;
  игра: StickerPlay;
  className?: string;
  подпись?: string;
}

export function StickerArt({ sticker, size, игра, className, подпись }: Props) {
  const box = useRef<HTMLSpanElement>(null);
  const onScreen = useNearViewport(box);
  const visible = useDocumentVisible();
  const foreground = usePageForeground();
  const [hovered, setHovered] = useState(false);
  // 0: the sticker's own picture, 1: its still, 2: nothing loaded.
  const [failed, setFailed] = useState(0);
  const label = подпись ?? подписьСтикера(sticker);
  const drawn = drawnSize(sticker.width, sticker.height, size);

  // The play mode "наведение" follows the nearest button, list item or option.
  useEffect(() => {
    if (игра !== 'наведение') return;
    const host = box.current?.closest('button, li, [role="option"]') ?? box.current;
    if (!host) return;
    const on = () => setHovered(true);
    const off = () => setHovered(false);
    const events: [string, () => void][] = [['pointerenter', on], ['pointerleave', off], ['focusin', on], ['focusout', off]];
    for (const [name, handler] of events) host.addEventListener(name, handler);
    return () => events.forEach(([name, handler]) => host.removeEventListener(name, handler));
  }, [игра]);

  const moving = failed === 0 && stickerMoves(sticker.animated, reducedMotion(), visible && foreground, игра, onScreen, hovered);
  const source = moving || (!sticker.animated && failed === 0) ? sticker.url : кадрСтикера(sticker.url);
  return (
    <span ref={box} className={`sticker-art${className ? ` ${className}` : ''}`} style={{ width: drawn.width, height: drawn.height }}>
      {failed === 2 ? (
        <span className="sticker-art-broken" role="img" aria-label={`${label} — не загрузился`} />
      ) : (
        <img
          src={resolveApiUrlMaybe(source)}
          alt={label}
          width={drawn.width}
          height={drawn.height}
          draggable={false}
          decoding="async"
          onError={() => setFailed(source === sticker.url && sticker.animated ? 1 : 2)}
        />
      )}
    </span>
  );
}

/** A sticker inside a message: 160 px, moving while on screen; a deleted one says so. */
export function MessageStickerArt({ sticker }: { sticker: { id: string; name?: string; url?: string; description?: string; width?: number; height?: number; animated?: boolean } }) {
  if (typeof sticker.url !== 'string') return <p className="msg-sticker-gone">Стикер удалён</p>;
  const drawable = sticker as DrawableSticker;
  return (
    <div className="msg-sticker" data-tip={`Стикер «${drawable.name}»`}>
      <StickerArt sticker={drawable} size={160} игра="видим" />
    </div>
  );
}
