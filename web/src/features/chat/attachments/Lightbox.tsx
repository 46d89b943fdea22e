// The full-screen picture viewer: the picture and its siblings, zoom by button, double click, wheel
// and pinch, panning while zoomed, swipes between pictures and down to close, and saving.
import { CaretLeft, CaretRight, DownloadSimple, MagnifyingGlassMinus, MagnifyingGlassPlus, X } from '@phosphor-icons/react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { Avatar } from '../../../kit/Avatar';
import { pushFocusTrap, pushLayer } from '../../../kit/layers';
import { ContextMenu } from '../../menus';
import type { MenuItem } from '../../menus';
import { isUploadAddress, isAttachmentSource } from '../../../shared/attachments';
import * as store from '../../../store';
import { save } from '../download/download';
import { clipboardTakesImages, copyImage } from './copyImage';
import { lightboxGesture, type GestureAxis } from './lightboxGesture';
import './attachments.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export interface LightboxHeader {
  имя?: string;
  время?: string;
  где?: string;
  аватар?: string | null;
  семя?: string;
  наИмя?: () => void;
}

export type LightboxImage = Record<string, unknown> & { url: string };

export interface LightboxProps {
  attachment: LightboxImage;
  siblings: readonly LightboxImage[];
  header?: LightboxHeader;
  onClose: () => void;
}

const MAX_ZOOM = 6;
const WHEEL_STEP = 1.15;

/** The name a saved picture gets: its own, else "quorin-" and the start of its address. */
export function pictureFileName(attachment: LightboxImage): string {
  if (typeof attachment.name === 'string' && attachment.name !== '') return attachment.name;
  const path = attachment.url.split(/[?#]/)[0];
  const last = path.slice(path.lastIndexOf('/') + 1);
  const dot = last.lastIndexOf('.');
  const stem = (dot > 0 ? last.slice(0, dot) : last).slice(0, 8) || 'image';
  const extension = dot > 0 ? last.slice(dot + 1) : 'jpg';
  return `quorin-${stem}.${extension}`;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

function linkToast(title: string, body: string) {
  store.showToast({ вид: 'служебное', id: `lb-${title}`, authorName: title, preview: body });
}

async function copyLink(address: string) {
  const url = new URL(address, location.href);
  const expires = Number(url.searchParams.get('e'));
  let body = 'Она ведёт прямо на этот файл';
  if (url.searchParams.has('e') && Number.isFinite(expires)) {
    const left = expires * 1000 - Date.now();
    if (left <= 0) return linkToast('Ссылка устарела', 'Откройте переписку заново — ссылки на файлы живут сутки');
    const hours = Math.floor(left / 3_600_000);
    body = `Откроется у любого, у кого она есть, — ${hours >= 1 ? `ещё ${hours} ч` : 'меньше часа'}`;
  }
  try {
    await navigator.clipboard.writeText(url.href);
    linkToast('Ссылка в буфере', body);
  } catch {
    linkToast('Буфер обмена закрыт', url.href);
  }
}

export async function copyPicture(address: string): Promise<void> {
  const outcome = await copyImage(address);
  if (outcome.ок) {
    store.showToast({ id: 'img-copy-ok', authorName: 'Картинка в буфере', preview: outcome.первыйКадр ? 'Это анимация — в буфер лёг первый кадр, так умеет буфер обмена' : 'Вставляйте куда нужно' });
  } else if (outcome.причина === 'отказ') {
    store.showToast({ id: 'img-copy-fail', authorName: 'Буфер обмена закрыт', preview: 'Браузер не дал положить картинку в буфер' });
  } else {
    store.showToast({ id: 'img-copy-fail', authorName: 'Не получилось скопировать', preview: 'Картинка не скачалась — попробуйте ещё раз' });
  }
}

interface Drag {
  id: number;
  x0: number;
  y0: number;
  pan0: { x: number; y: number };
  axis: GestureAxis;
  moved: boolean;
}

/** Only pictures that are uploads of the service or the page's own become a source, a link or a save. */
export function Lightbox(props: LightboxProps) {
  if (!isAttachmentSource(props.attachment.url)) return null;
  return <LightboxView {...props} siblings={props.siblings.filter((item) => isAttachmentSource(item.url))} />;
}

function LightboxView({ attachment, siblings, header, onClose }: LightboxProps) {
  const list = siblings.length > 0 ? siblings : [attachment];
  const [index, setIndex] = useState(() => Math.max(0, list.findIndex((item) => item.url === attachment.url)));
  const current = list[Math.min(index, list.length - 1)];
  const name = pictureFileName(current);
  const [status, setStatus] = useState<'грузится' | 'готово' | 'беда'>('грузится');
  const [reload, setReload] = useState(0);
  const [scale, setScale] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const picture = useRef<HTMLImageElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const drag = useRef<Drag | null>(null);
  const pinch = useRef<{ pointers: Map<number, { x: number; y: number }>; distance: number; scale0: number }>({ pointers: new Map(), distance: 0, scale0: 1 });
  const wheel = useRef<{ factor: number; x: number; y: number; frame: number } | null>(null);

  const go = useCallback(
    (step: number) => {
      setIndex((at) => clamp(at + step, 0, list.length - 1));
    },
    [list.length],
  );

  // A new picture starts unzoomed and loading; reset while rendering, not after.
  const [shownUrl, setShownUrl] = useState(current.url);
  if (shownUrl !== current.url) {
    setShownUrl(current.url);
    setStatus('грузится');
    setScale(1);
    setPan({ x: 0, y: 0 });
    setOffset({ x: 0, y: 0 });
  }

  useLayoutEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    closeButton.current?.focus();
    const layer = pushLayer(onClose);
    const trap = pushFocusTrap(() => dialog.current);
    return () => {
      layer();
      trap();
      if (before?.isConnected) before.focus();
    };
  }, [onClose]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'ArrowLeft') go(-1);
      else if (event.key === 'ArrowRight') go(1);
      else return;
      event.preventDefault();
    };
    const onOnline = () => {
      setStatus((now) => (now === 'беда' ? 'грузится' : now));
      setReload((value) => value + 1);
    };
    document.addEventListener('keydown', onKey);
    window.addEventListener('online', onOnline);
    return () => {
      document.removeEventListener('keydown', onKey);
      window.removeEventListener('online', onOnline);
    };
  }, [go]);

  const fitScale = () => {
    const image = picture.current;
    if (!image || !image.naturalWidth || !image.clientWidth) return 2;
    return clamp(image.naturalWidth / image.clientWidth, 1.5, MAX_ZOOM);
  };

  /** The pan that keeps the picture within its box at this scale. */
  const clampPan = useCallback((next: { x: number; y: number }, at: number) => {
    const image = picture.current;
    if (!image) return next;
    const maxX = Math.max(0, (image.clientWidth * at - image.clientWidth) / 2);
    const maxY = Math.max(0, (image.clientHeight * at - image.clientHeight) / 2);
    return { x: clamp(next.x, -maxX, maxX), y: clamp(next.y, -maxY, maxY) };
  }, []);

  const scaleNow = useRef(1);
  useLayoutEffect(() => {
    scaleNow.current = scale;
  }, [scale]);
  const zoomAround = useCallback(
    (next: number, clientX: number, clientY: number) => {
      const image = picture.current;
      const target = clamp(next, 1, MAX_ZOOM);
      if (image) {
        const box = image.getBoundingClientRect();
        const dx = clientX - (box.left + box.width / 2);
        const dy = clientY - (box.top + box.height / 2);
        const ratio = target / scaleNow.current;
        setPan((p) => (target === 1 ? { x: 0, y: 0 } : clampPan({ x: p.x - dx * (ratio - 1), y: p.y - dy * (ratio - 1) }, target)));
      }
      scaleNow.current = target;
      setScale(target);
    },
    [clampPan],
  );

  const toggleZoom = () => {
    if (scale > 1) {
      setScale(1);
      setPan({ x: 0, y: 0 });
    } else setScale(fitScale());
  };

  useEffect(() => {
    const box = dialog.current?.querySelector<HTMLElement>('.lightbox-stage');
    if (!box) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const notch = event.deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP;
      if (wheel.current) {
        wheel.current.factor *= notch;
        return;
      }
      wheel.current = { factor: notch, x: event.clientX, y: event.clientY, frame: 0 };
      wheel.current.frame = requestAnimationFrame(() => {
        const pending = wheel.current!;
        wheel.current = null;
        zoomAround(scaleNow.current * pending.factor, pending.x, pending.y);
      });
    };
    box.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      box.removeEventListener('wheel', onWheel);
      if (wheel.current) cancelAnimationFrame(wheel.current.frame);
      wheel.current = null;
    };
  }, [zoomAround]);

  const onPointerDown = (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('button')) return;
    pinch.current.pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (pinch.current.pointers.size === 2) {
      const [a, b] = [...pinch.current.pointers.values()];
      pinch.current.distance = Math.hypot(a.x - b.x, a.y - b.y);
      pinch.current.scale0 = scale;
      drag.current = null;
      return;
    }
    drag.current = { id: event.pointerId, x0: event.clientX, y0: event.clientY, pan0: pan, axis: null, moved: false };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLElement>) => {
    const pointers = pinch.current.pointers;
    if (pointers.has(event.pointerId)) pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (pointers.size === 2 && pinch.current.distance > 0) {
      const [a, b] = [...pointers.values()];
      const next = pinch.current.scale0 * (Math.hypot(a.x - b.x, a.y - b.y) / pinch.current.distance);
      zoomAround(next, (a.x + b.x) / 2, (a.y + b.y) / 2);
      return;
    }
    const held = drag.current;
    if (!held || held.id !== event.pointerId) return;
    const dx = event.clientX - held.x0;
    const dy = event.clientY - held.y0;
    if (Math.hypot(dx, dy) > 3) held.moved = true;
    if (scale > 1) return setPan(clampPan({ x: held.pan0.x + dx, y: held.pan0.y + dy }, scale));
    const step = lightboxGesture(held.axis, dx, dy, index, list.length);
    held.axis = step.axis;
    setOffset({ x: step.x, y: step.y });
  };

  const onPointerUp = (event: ReactPointerEvent<HTMLElement>) => {
    pinch.current.pointers.delete(event.pointerId);
    const held = drag.current;
    if (!held || held.id !== event.pointerId) return;
    drag.current = null;
    if (scale > 1) return;
    const dx = event.clientX - held.x0;
    const dy = event.clientY - held.y0;
    const step = lightboxGesture(held.axis, dx, dy, index, list.length);
    setOffset({ x: 0, y: 0 });
    if (step.release === 'close') return onClose();
    if (step.release === 'next') return go(1);
    if (step.release === 'previous') return go(-1);
    const target = event.target as HTMLElement;
    const onPicture = target === picture.current && status === 'готово';
    if (!held.moved && !onPicture && !target.closest('button, .lightbox-head, .lightbox-bar')) onClose();
  };

  const onContextMenu = (event: ReactMouseEvent) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY });
  };
  const linkable = isUploadAddress(current.url);
  const menuItems: MenuItem[] = [
    ...(clipboardTakesImages() ? [{ label: 'Копировать картинку', onClick: () => void copyPicture(current.url) }] : []),
    { label: 'Скачать', onClick: () => void save(current.url, name, { сПропуском: true }) },
    ...(linkable
      ? [
          { label: 'Копировать ссылку', sep: true, onClick: () => void copyLink(current.url) },
          { label: 'Открыть в браузере', onClick: () => void window.open(new URL(current.url, location.href).href, '_blank', 'noopener') },
        ]
      : []),
  ];

  const fading = offset.y > 0 ? Math.max(0.25, 1 - offset.y / 320) : 1;
  const place = [header?.где, header?.время].filter(Boolean).join(' · ');
  return createPortal(
    <div ref={dialog} className="lightbox" role="dialog" aria-modal="true" aria-label={`Просмотр: ${name}`} style={{ backgroundColor: `rgb(0 0 0 / ${0.88 * fading})` }}>
      <div className="lightbox-head">
        {header?.имя ? (
          <div className="lightbox-author">
            <Avatar name={header.имя} seed={header.семя ?? header.имя} src={header.аватар ?? null} size={32} />
            <div>
              {header.наИмя ? (
                <button type="button" className="link-button" onClick={header.наИмя}>
                  {header.имя}
                </button>
              ) : (
                <strong>{header.имя}</strong>
              )}
              {place ? <span>{place}</span> : null}
            </div>
          </div>
        ) : null}
        {list.length > 1 ? (
          <span className="lightbox-counter">
            {index + 1} из {list.length}
          </span>
        ) : null}
        <div className="lightbox-bar">
          <button type="button" aria-pressed={scale > 1} aria-label={scale > 1 ? 'Вписать в экран' : 'Приблизить'} data-tip={scale > 1 ? 'Вписать в экран' : 'Приблизить'} onClick={toggleZoom}>
            {scale > 1 ? <MagnifyingGlassMinus size={20} /> : <MagnifyingGlassPlus size={20} />}
          </button>
          <button type="button" aria-label="Скачать" data-tip="Скачать" onClick={() => void save(current.url, name, { сПропуском: true })}>
            <DownloadSimple size={20} />
          </button>
          <button ref={closeButton} type="button" aria-label="Закрыть" data-tip="Закрыть" onClick={onClose}>
            <X size={20} />
          </button>
        </div>
      </div>
      <div
        className="lightbox-stage"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onContextMenu={onContextMenu}
        data-zoomed={scale > 1 ? '' : undefined}
      >
        {status === 'беда' ? (
          <p className="lightbox-note" role="alert">
            Картинку не удалось показать. Возможно, её больше нет или пропала связь.
          </p>
        ) : null}
        {status === 'грузится' ? (
          <p className="lightbox-note" role="status">
            Загружаем картинку…
          </p>
        ) : null}
        {status !== 'беда' ? (
          <img
            key={`${current.url}#${reload}`}
            ref={picture}
            src={resolveApiUrlMaybe(current.url)}
            alt={typeof current.description === 'string' && current.description !== '' ? current.description : name}
            draggable={false}
            onLoad={() => setStatus('готово')}
            onError={() => setStatus('беда')}
            onDoubleClick={toggleZoom}
            data-loaded={status === 'готово' ? '' : undefined}
            style={{ transform: `translate(${pan.x + offset.x}px, ${pan.y + offset.y}px) scale(${scale})`, opacity: fading }}
          />
        ) : null}
        {list.length > 1 ? (
          <>
            <button type="button" className="lightbox-step lightbox-previous" aria-label="Предыдущая картинка" onClick={() => go(-1)}>
              <CaretLeft size={28} />
            </button>
            <button type="button" className="lightbox-step lightbox-next" aria-label="Следующая картинка" onClick={() => go(1)}>
              <CaretRight size={28} />
            </button>
          </>
        ) : null}
      </div>
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menuItems} ariaLabel="Действия с картинкой" onClose={() => setMenu(null)} /> : null}
    </div>,
    document.body,
  );
}
