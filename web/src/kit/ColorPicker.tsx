// A floating colour chooser: saturation–brightness field, hue strip, hex code, eyedropper and
// suggested colours. Dragging and typing preview; releasing, Enter and picks commit.
import { Eyedropper } from '@phosphor-icons/react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { useSession } from '../services/session/useSession';
import { READY_BACKGROUNDS, START_COLOUR, hexToHsv, hsvToHex, readHex, type Hsv } from './colour';
import { pixelColour } from './pixelColour';
import { hasScreenEyedropper, pickFromScreen } from './eyedropper';
import { pushLayer } from './layers';
import './colorPicker.css';

interface Props {
  at: { x: number; y: number };
  value: string | null | undefined;
  recent?: readonly string[];
  предложения?: readonly string[];
  фоны?: boolean;
  картинка?: string | null;
  onPreview: (colour: string) => void;
  onCommit: (colour: string) => void;
  onClose: () => void;
}

const EDGE = 8;
export const SAMPLE = { width: 212, height: 120 };
const SAMPLE_LOADING = 'Загрузка картинки…';
const SAMPLE_FAILED = 'Не удалось прочитать картинку. Повторите загрузку.';

/** Draws a picture onto the sample canvas, scaled to cover it and centred. */
function drawCover(canvas: HTMLCanvasElement, picture: HTMLImageElement): boolean {
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return false;
  const scale = Math.max(SAMPLE.width / picture.naturalWidth, SAMPLE.height / picture.naturalHeight);
  const width = picture.naturalWidth * scale;
  const height = picture.naturalHeight * scale;
  context.clearRect(0, 0, SAMPLE.width, SAMPLE.height);
  context.drawImage(picture, (SAMPLE.width - width) / 2, (SAMPLE.height - height) / 2, width, height);
  return true;
}

function Swatches({ title, colours, onPick }: { title: string; colours: readonly { colour: string; name?: string }[]; onPick: (colour: string) => void }) {
  if (colours.length === 0) return null;
  return (
    <section className="colour-swatches" aria-label={title}>
      <h4>{title}</h4>
      <div className="colour-swatch-row">
        {colours.map(({ colour, name }, index) => (
          <button key={`${index}${colour}`} type="button" className="colour-swatch" style={{ background: colour }} aria-label={name ? `${name} ${colour}` : colour} title={name ?? colour} onClick={() => onPick(colour)} />
        ))}
      </div>
    </section>
  );
}

export function ColorPicker({ at, value, recent = [], предложения = [], фоны = false, картинка, onPreview, onCommit, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [hsv, setHsv] = useState<Hsv>(() => hexToHsv(value ?? '') ?? (hexToHsv(START_COLOUR) as Hsv));
  const [code, setCode] = useState(() => hsvToHex(hsv));
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [sampling, setSampling] = useState(false);
  const [sample, setSample] = useState<'загрузка' | 'готово' | 'ошибка'>('загрузка');
  const [attempt, setAttempt] = useState(0);
  const canvas = useRef<HTMLCanvasElement>(null);
  const latestClose = useRef(onClose);
  useLayoutEffect(() => {
    latestClose.current = onClose;
  });

  const colour = hsvToHex(hsv);
  const show = (next: Hsv) => {
    setHsv(next);
    setCode(hsvToHex(next));
    onPreview(hsvToHex(next));
  };
  const commitHsv = (next: Hsv) => {
    show(next);
    onCommit(hsvToHex(next));
  };
  const apply = (picked: string) => {
    const next = hexToHsv(picked);
    if (next) commitHsv(next);
  };

  // At the anchor point, inside the window, above the point when it would run off the bottom.
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const width = element.offsetWidth;
    const height = element.offsetHeight;
    const left = Math.max(EDGE, Math.min(at.x, window.innerWidth - EDGE - width));
    const below = at.y + height <= window.innerHeight - EDGE;
    setPlace({ left, top: Math.max(EDGE, below ? at.y : at.y - height) });
  }, [at.x, at.y, sampling]);

  // Escape, a press outside and a change of session close it.
  useEffect(() => {
    const close = () => latestClose.current();
    const release = pushLayer(close);
    const outside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) close();
    };
    const owner = useSession.getState().user?.steamId64;
    const stop = useSession.subscribe((state) => {
      if (state.status !== 'in' || state.user?.steamId64 !== owner) close();
    });
    document.addEventListener('mousedown', outside, true);
    return () => {
      release();
      stop();
      document.removeEventListener('mousedown', outside, true);
    };
  }, []);

  // The sample of the given picture, loaded without credentials.
  useEffect(() => {
    if (!sampling || !картинка) return;
    let alive = true;
    const picture = new Image();
    picture.crossOrigin = 'anonymous';
    picture.decoding = 'async';
    picture.onload = () => alive && setSample(canvas.current && drawCover(canvas.current, picture) ? 'готово' : 'ошибка');
    picture.onerror = () => alive && setSample('ошибка');
    picture.src = картинка;
    return () => {
      alive = false;
      picture.onload = picture.onerror = null;
    };
  }, [sampling, картинка, attempt]);

  const drag = (read: (event: ReactPointerEvent<HTMLDivElement>) => Hsv) => ({
    onPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => {
      if (!event.isPrimary || event.button !== 0) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      show(read(event));
    },
    onPointerMove: (event: ReactPointerEvent<HTMLDivElement>) => {
      if (event.currentTarget.hasPointerCapture?.(event.pointerId)) show(read(event));
    },
    onPointerUp: (event: ReactPointerEvent<HTMLDivElement>) => {
      if (!event.currentTarget.hasPointerCapture?.(event.pointerId)) return;
      event.currentTarget.releasePointerCapture(event.pointerId);
      commitHsv(read(event));
    },
  });
  const share = (event: ReactPointerEvent<HTMLElement>, axis: 'x' | 'y') => {
    const rect = event.currentTarget.getBoundingClientRect();
    const value = axis === 'x' ? (event.clientX - rect.left) / rect.width : (event.clientY - rect.top) / rect.height;
    return Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0));
  };
  const clamp = (value: number) => Math.min(1, Math.max(0, value));

  const fieldKeys = (event: KeyboardEvent) => {
    const step = event.shiftKey ? 0.1 : 0.02;
    const moves: Record<string, [number, number]> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    commitHsv({ ...hsv, s: clamp(hsv.s + move[0]), v: clamp(hsv.v + move[1]) });
  };
  const hueKeys = (event: KeyboardEvent) => {
    const step = event.shiftKey ? 30 : 6;
    const move = event.key === 'ArrowRight' || event.key === 'ArrowUp' ? step : event.key === 'ArrowLeft' || event.key === 'ArrowDown' ? -step : 0;
    if (!move) return;
    event.preventDefault();
    commitHsv({ ...hsv, h: Math.min(360, Math.max(0, hsv.h + move)) });
  };

  const typed = (text: string) => {
    setCode(text);
    const read = readHex(text);
    const next = read ? hexToHsv(read) : null;
    if (!next) return;
    setHsv(next);
    onPreview(read as string);
  };
  const commitCode = () => {
    const read = readHex(code);
    if (read) onCommit(read);
    else setCode(colour);
  };

  const screenDropper = hasScreenEyedropper();
  const eyedropper = async () => {
    if (!screenDropper) {
      setSample('загрузка');
      setSampling(!sampling);
      return;
    }
    setStatus('Выбор цвета с экрана…');
    const result = await pickFromScreen();
    setStatus(result && 'text' in result ? result.text : null);
    if (result && 'colour' in result) apply(result.colour);
  };
  const pickSample = (event: ReactMouseEvent<HTMLCanvasElement>) => {
    const element = canvas.current;
    if (!element || sample !== 'готово') return;
    const rect = element.getBoundingClientRect();
    const x = Math.floor(((event.clientX - rect.left) / (rect.width || SAMPLE.width)) * SAMPLE.width);
    const y = Math.floor(((event.clientY - rect.top) / (rect.height || SAMPLE.height)) * SAMPLE.height);
    try {
      const picked = pixelColour(element.getContext('2d', { willReadFrequently: true })?.getImageData(x, y, 1, 1).data ?? [0, 0, 0, 0]);
      if (picked) apply(picked);
    } catch {
      setSample('ошибка');
    }
  };

  const pure = hsvToHex({ h: hsv.h, s: 1, v: 1 });
  return createPortal(
    <div
      ref={box}
      className="colour-picker"
      role="dialog"
      aria-label="Выбор цвета"
      data-popover-layer="true"
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: 'hidden' }}
    >
      <div
        className="colour-field"
        role="slider"
        tabIndex={0}
        aria-label="Насыщенность и яркость"
        aria-valuetext={`насыщенность ${Math.round(hsv.s * 100)}%, яркость ${Math.round(hsv.v * 100)}%`}
        style={{ background: `linear-gradient(to top, #000, transparent), linear-gradient(to right, #fff, ${pure})` }}
        onKeyDown={fieldKeys}
        {...drag((event) => ({ ...hsv, s: share(event, 'x'), v: 1 - share(event, 'y') }))}
      >
        <span className="colour-thumb" style={{ left: `${hsv.s * 100}%`, top: `${(1 - hsv.v) * 100}%`, background: colour }} />
      </div>
      <div
        className="colour-hue"
        role="slider"
        tabIndex={0}
        aria-label="Тон"
        aria-valuemin={0}
        aria-valuemax={360}
        aria-valuenow={Math.round(hsv.h)}
        onKeyDown={hueKeys}
        {...drag((event) => ({ ...hsv, h: share(event, 'x') * 360 }))}
      >
        <span className="colour-thumb" style={{ left: `${(hsv.h / 360) * 100}%`, background: pure }} />
      </div>
      <div className="colour-code-row">
        <span className="colour-preview" style={{ background: colour }} aria-hidden="true" />
        <input
          className="colour-code"
          aria-label="Код цвета"
          maxLength={7}
          spellCheck={false}
          value={code}
          onChange={(event) => typed(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            commitCode();
          }}
          onBlur={commitCode}
        />
        {screenDropper || картинка ? (
          <button
            type="button"
            className="icon-button colour-dropper"
            aria-pressed={screenDropper ? undefined : sampling}
            aria-label={screenDropper ? 'Пипетка: взять цвет с экрана' : 'Пипетка: взять цвет с картинки профиля'}
            title={screenDropper ? 'Пипетка: взять цвет с экрана' : 'Пипетка: взять цвет с картинки профиля'}
            onClick={() => void eyedropper()}
          >
            <Eyedropper size={18} />
          </button>
        ) : null}
      </div>
      {status ? (
        <p className="colour-status" role="status">
          {status}
        </p>
      ) : null}
      {sampling && картинка ? (
        <div className="colour-sample">
          <canvas ref={canvas} width={SAMPLE.width} height={SAMPLE.height} aria-label="Картинка профиля: нажмите, чтобы взять цвет" onClick={pickSample} data-state={sample} />
          {sample === 'загрузка' ? <p className="colour-status">{SAMPLE_LOADING}</p> : null}
          {sample === 'ошибка' ? (
            <div className="colour-status" role="alert">
              {SAMPLE_FAILED}
              <button type="button" className="button small" onClick={() => {
                  setSample('загрузка');
                  setAttempt(attempt + 1);
                }}>
                Повторить загрузку
              </button>
            </div>
          ) : null}
        </div>
      ) : null}
      {фоны ? <Swatches title="Готовые фоны" colours={READY_BACKGROUNDS.map(({ name, colour: ready }) => ({ colour: ready, name }))} onPick={apply} /> : null}
      <Swatches title="Цвета аватарки" colours={предложения.flatMap((item) => (readHex(item) ? [{ colour: readHex(item) as string }] : []))} onPick={apply} />
      <Swatches title="Недавние" colours={recent.flatMap((item) => (readHex(item) ? [{ colour: readHex(item) as string }] : []))} onPick={apply} />
    </div>,
    document.body,
  );
}
