// The dialog in which a picture is framed: panned, zoomed and turned inside a fixed frame; it makes
// the cropped file and the crop rectangle, and for animated sources hands back the original.
import { ArrowClockwise, ArrowCounterClockwise } from '@phosphor-icons/react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent as ReactPointerEvent, type ReactNode, type WheelEvent } from 'react';
import { Modal } from '../../../kit/Modal';
import { BannerGuides, type CropGuide } from './BannerGuides';
import { clampOffset, clampZoom, cropRect, fittedSize, frameSize, outputSize, turnedSize, type Rect, type Size } from './cropGeometry';
import './cropper.css';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export type { CropGuide } from './BannerGuides';

export interface TransformGuard {
  current(): boolean;
  returned(): void;
}

export interface AvatarCropperProps {
  file: File;
  animatedOriginal?: File;
  disableRotation?: boolean;
  preserveOnly?: boolean;
  allowFullImage?: boolean;
  freeAspect?: boolean;
  aspect?: number;
  shape?: 'circle' | 'rect';
  title?: string;
  outWidth?: number;
  guides?: readonly CropGuide[];
  details?: ReactNode;
  beforeTransform?: () => TransformGuard | null;
  onCropped: (file: File, rect: Rect & { turns: number }, cropped: File) => void;
  onCancel: () => void;
}

export const CROP_TEXTS = {
  noTurn: 'Для этого изображения поворот недоступен. Сбросьте кадр.',
  badSize: 'Размер результата не поддерживается. Выберите другой формат кадра.',
  noContext: 'В этом окружении не удалось обрезать изображение.',
  noEncoder: 'Не удалось обрезать изображение. Попробуйте применить обрезку снова.',
  failed: 'Не удалось завершить обрезку. Выберите изображение заново.',
} as const;

/** The dialog's lead line for its case. */
function leadText(preserveOnly: boolean, whole: boolean, animated: boolean, turning: boolean): string {
  if (preserveOnly) return 'APNG добавится с анимацией без обрезки. Обрезка и поворот этого формата пока недоступны. Показан первый кадр.';
  if (whole) return 'Сохранится вся картинка без обрезки. Для выбора отдельной области переключитесь на «Обрезать».';
  if (animated) return 'Показан неподвижный кадр. Обрезка применяется сервером ко всей анимации; поворот анимации пока недоступен.';
  if (turning) return 'Перетащите картинку или сдвиньте стрелками. Приблизьте, поверните или сбросьте кадр.';
  return 'Перетащите картинку или сдвиньте стрелками. Приблизьте или сбросьте кадр; поворот недоступен.';
}

const QUALITY = 0.92;
const PAN_STEP = 10;
const PAN_STEP_WIDE = 40;
const WHEEL_RATE = 0.0015;

const FORMATS: readonly { label: string; aspect: number }[] = [
  { label: '1:1', aspect: 1 },
  { label: '4:3', aspect: 4 / 3 },
  { label: '16:9', aspect: 16 / 9 },
];

const toBlob = (canvas: HTMLCanvasElement, type: string, quality?: number) => new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, quality));

/** Draws the chosen part of the turned picture onto a canvas of the output size, then WebP, else PNG. */
async function drawCrop(picture: HTMLImageElement, natural: Size, turns: number, rect: Rect, out: Size): Promise<File | string> {
  const canvas = document.createElement('canvas');
  canvas.width = out.width;
  canvas.height = out.height;
  try {
    const context = canvas.getContext('2d');
    if (!context) return CROP_TEXTS.noContext;
    const turned = turnedSize(natural, turns);
    const k = out.width / (rect.w * turned.width);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.scale(k, out.height / (rect.h * turned.height));
    context.translate(-rect.x * turned.width, -rect.y * turned.height);
    // The natural picture laid into the turned space.
    const into: Record<number, [number, number]> = { 0: [0, 0], 1: [natural.height, 0], 2: [natural.width, natural.height], 3: [0, natural.width] };
    context.translate(...into[turns]);
    context.rotate((turns * Math.PI) / 2);
    context.drawImage(picture, 0, 0, natural.width, natural.height);
    const webp = await toBlob(canvas, 'image/webp', QUALITY);
    const blob = webp?.type === 'image/webp' ? webp : await toBlob(canvas, 'image/png');
    if (!blob || (blob.type !== 'image/webp' && blob.type !== 'image/png')) return CROP_TEXTS.noEncoder;
    const format = blob.type === 'image/webp' ? 'webp' : 'png';
    return new File([blob], `crop.${format}`, { type: blob.type });
  } finally {
    canvas.width = canvas.height = 0;
  }
}

export function AvatarCropper({
  file,
  animatedOriginal,
  disableRotation = false,
  preserveOnly = false,
  allowFullImage = false,
  freeAspect = false,
  aspect: givenAspect = 1,
  shape = 'circle',
  title = 'Аватар',
  outWidth = 512,
  guides,
  details,
  beforeTransform,
  onCropped,
  onCancel,
}: AvatarCropperProps) {
  const [url] = useState(() => URL.createObjectURL(file));
  useEffect(() => () => URL.revokeObjectURL(url), [url]);
  const picture = useRef<HTMLImageElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const [natural, setNatural] = useState<Size | null>(null);
  const [unreadable, setUnreadable] = useState(false);
  const [dialogWidth, setDialogWidth] = useState(340);
  const [whole, setWhole] = useState(allowFullImage);
  const [aspect, setAspect] = useState(givenAspect);
  const [turns, setTurns] = useState(0);
  const [zoom, setZoom] = useState(1);
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const grab = useRef<{ x: number; y: number; from: { x: number; y: number } } | null>(null);
  const busy = useRef(false);
  const rotationAllowed = !disableRotation && !animatedOriginal && !preserveOnly;
  const fixed = whole || preserveOnly;

  const frame = frameSize(aspect, dialogWidth, allowFullImage, fixed);
  const fitted = natural ? fittedSize(natural, turns, frame, fixed) : frame;

  // The stage follows the dialog's width; a resized frame scales the offset with it (adjusted while rendering).
  useLayoutEffect(() => {
    const node = stage.current;
    if (!node || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => setDialogWidth(Math.max(120, node.clientWidth)));
    observer.observe(node);
    return () => observer.disconnect();
  }, []);
  const [seenFrame, setSeenFrame] = useState(frame.width);
  if (seenFrame !== frame.width) {
    setSeenFrame(frame.width);
    const ratio = frame.width / seenFrame;
    setOffset((value) => ({ x: value.x * ratio, y: value.y * ratio }));
  }

  const place = (next: { x: number; y: number }, nextZoom = zoom) => setOffset(clampOffset(next, fitted, nextZoom, frame));
  const zoomTo = (value: number) => {
    if (fixed) return;
    const next = clampZoom(value);
    setZoom(next);
    place(offset, next);
  };
  const reset = () => {
    if (preserveOnly) return;
    setZoom(1);
    setOffset({ x: 0, y: 0 });
  };
  const turn = () => {
    if (!rotationAllowed) return;
    setTurns((value) => (value + 1) % 4);
    reset();
  };

  const apply = async () => {
    if (busy.current || !natural || !picture.current) return;
    const guard = beforeTransform ? beforeTransform() : { current: () => true, returned: () => undefined };
    if (!guard) return;
    busy.current = true;
    setWorking(true);
    setError(null);
    try {
      if (turns !== 0 && (disableRotation || animatedOriginal)) return setError(animatedOriginal ? null : CROP_TEXTS.noTurn);
      const rect = { ...cropRect(natural, turns, frame, fitted, zoom, offset, fixed), turns };
      if (animatedOriginal && whole) return guard.current() ? onCropped(animatedOriginal, rect, animatedOriginal) : undefined;
      const out = outputSize(natural, turns, rect, { whole: fixed, freeAspect, aspect, outWidth });
      if (!out) return setError(CROP_TEXTS.badSize);
      const cropped = await drawCrop(picture.current, natural, turns, rect, out);
      if (typeof cropped === 'string') return setError(cropped);
      if (guard.current()) onCropped(animatedOriginal ?? cropped, rect, cropped);
    } catch {
      setError(CROP_TEXTS.failed);
    } finally {
      guard.returned();
      busy.current = false;
      setWorking(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if ((event.target as HTMLElement).closest('input, textarea, button')) return;
    const step = event.shiftKey ? PAN_STEP_WIDE : PAN_STEP;
    const moves: Record<string, [number, number]> = { ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
    if (moves[event.key] && !fixed) place({ x: offset.x + moves[event.key][0], y: offset.y + moves[event.key][1] });
    else if (event.key === '+' || event.key === '=') zoomTo(zoom + 0.1);
    else if (event.key === '-' || event.key === '_') zoomTo(zoom - 0.1);
    else if (event.key === 'r' || event.key === 'R' || event.key === 'к' || event.key === 'К') turn();
    else if (event.key === 'Home') reset();
    else if (event.key === 'Enter') void apply();
    else return;
    event.preventDefault();
  };

  const onDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (fixed || (event.pointerType === 'mouse' && event.button !== 0)) return;
    grab.current = { x: event.clientX, y: event.clientY, from: offset };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const from = grab.current;
    if (from) place({ x: from.from.x + event.clientX - from.x, y: from.from.y + event.clientY - from.y });
  };
  const onWheel = (event: WheelEvent) => zoomTo(zoom - event.deltaY * WHEEL_RATE * zoom);

  const turned = natural ? turnedSize(natural, turns) : null;
  const shown = turned ? { width: fitted.width * zoom, height: fitted.height * zoom } : null;
  const formats = freeAspect ? [{ label: 'Исходный', aspect: givenAspect }, ...FORMATS.filter((format) => Math.abs(format.aspect - givenAspect) > 1e-3)] : [];

  return (
    <Modal
      title={title}
      подпись={leadText(preserveOnly, whole, !!animatedOriginal, rotationAllowed)}
      onClose={onCancel}
      footer={
        <>
          <button type="button" className="button" onClick={onCancel}>
            Отмена
          </button>
          <button type="button" className="button primary" disabled={!natural || working} aria-busy={working || undefined} onClick={() => void apply()}>
            {working ? 'Обработка…' : preserveOnly ? 'Добавить без обрезки' : 'Применить'}
          </button>
        </>
      }
    >
      <div className="cropper" onKeyDown={onKeyDown}>
        {allowFullImage && !preserveOnly ? (
          <div className="cropper-choice" role="radiogroup" aria-label="Режим">
            {(['Целиком', 'Обрезать'] as const).map((label) => (
              <button key={label} type="button" role="radio" aria-checked={whole === (label === 'Целиком')} onClick={() => (setWhole(label === 'Целиком'), reset())}>
                {label}
              </button>
            ))}
          </div>
        ) : null}
        {formats.length > 0 && !whole && !preserveOnly ? (
          <div className="cropper-choice" role="radiogroup" aria-label="Формат кадра">
            {formats.map((format) => (
              <button key={format.label} type="button" role="radio" aria-checked={Math.abs(aspect - format.aspect) < 1e-3} onClick={() => (setAspect(format.aspect), reset())}>
                {format.label}
              </button>
            ))}
          </div>
        ) : null}
        <div ref={stage} className="cropper-stage">
          <div
            className="cropper-frame"
            data-shape={fixed ? 'rect' : shape}
            data-fixed={fixed || undefined}
            tabIndex={0}
            role="group"
            aria-label={`${whole ? 'Вся картинка' : 'Область обрезки'}: ${title.toLowerCase()}`}
            style={{ width: frame.width, height: frame.height }}
            onPointerDown={onDown}
            onPointerMove={onMove}
            onPointerUp={() => (grab.current = null)}
            onPointerCancel={() => (grab.current = null)}
            onWheel={onWheel}
          >
            <img
              ref={picture}
              src={resolveApiUrlMaybe(url)}
              alt=""
              draggable={false}
              onLoad={(event) => setNatural({ width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight })}
              onError={() => setUnreadable(true)}
              style={
                natural && shown
                  ? {
                      width: natural.width * (shown.width / turned!.width),
                      height: natural.height * (shown.height / turned!.height),
                      transform: `translate(-50%, -50%) translate(${offset.x}px, ${offset.y}px) rotate(${turns * 90}deg)`,
                    }
                  : { visibility: 'hidden' }
              }
            />
            {guides?.length ? <BannerGuides guides={guides} /> : null}
            {!natural ? <span className="cropper-wait">{unreadable ? 'Не удалось открыть изображение' : 'Загрузка…'}</span> : null}
          </div>
        </div>
        <div className="cropper-tools">
          <input type="range" min={1} max={3} step={0.01} value={zoom} disabled={fixed} aria-label="Масштаб" onChange={(event) => zoomTo(Number(event.target.value))} />
          {rotationAllowed ? (
            <button type="button" aria-label="Повернуть на 90°" title="Повернуть на 90°" onClick={turn}>
              <ArrowClockwise size={16} />
            </button>
          ) : null}
          <button type="button" aria-label="Сбросить" title="Сбросить" disabled={preserveOnly} onClick={reset}>
            <ArrowCounterClockwise size={16} />
          </button>
        </div>
        {error ? <p role="alert">{error}</p> : null}
        {details}
      </div>
    </Modal>
  );
}
