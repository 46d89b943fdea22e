// The share quality picker: resolution, frame rate or the text preset, what the choice costs, and
// the button that starts the share.
import { useEffect, useRef, useState } from 'react';
import { pushLayer } from '../../kit/layers';
import { costText, parseQuality, qualityId, smallScreenNote, type FrameRate, type QualityChoice, type Resolution } from './shareQuality';

export interface ScreenQualityPickerProps {
  onPick(id: string): void;
  className?: string;
  current: string;
  picked: boolean;
  запуск?: boolean;
  onЗакрыть?: () => void;
  /** The control that opened it: a press there is the control's own, not an outside click. */
  trigger?: HTMLElement;
  заголовок?: boolean;
}

const RESOLUTIONS: [Resolution, string][] = [
  ['720p', 'легче всего'],
  ['1080p', 'обычный выбор'],
  ['1440p', 'самое крупное'],
];
const RATES: FrameRate[] = [30, 60];

export function ScreenQualityPicker({ onPick, className, current, picked, запуск = true, onЗакрыть, trigger, заголовок = true }: ScreenQualityPickerProps) {
  const [choice, setChoice] = useState<QualityChoice>(() => parseQuality(current));
  const box = useRef<HTMLDivElement>(null);
  const start = useRef<HTMLButtonElement>(null);
  const id = qualityId(choice);
  const change = (next: QualityChoice) => {
    setChoice(next);
    if (!запуск) onPick(qualityId(next));
  };
  useEffect(() => start.current?.focus(), []);
  useEffect(() => {
    if (!onЗакрыть) return;
    const release = pushLayer(onЗакрыть);
    const outside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!box.current?.contains(target) && !trigger?.contains(target)) onЗакрыть();
    };
    document.addEventListener('pointerdown', outside, true);
    return () => {
      release();
      document.removeEventListener('pointerdown', outside, true);
    };
  }, [onЗакрыть, trigger]);
  const note = smallScreenNote(choice, window.screen?.height ?? 0, window.devicePixelRatio);
  const cost = (
    <p className="sq-cost">
      {costText(id)}
      {id === current && picked ? <span className="sq-again"> как в прошлый раз</span> : null}
    </p>
  );
  return (
    <div ref={box} className={['screen-quality', className].filter(Boolean).join(' ')} role="group" aria-label="Качество показа экрана" data-text={choice.text ? '' : undefined}>
      {заголовок ? <h3 className="sq-title">Показать экран</h3> : null}
      <fieldset className="sq-group" disabled={choice.text}>
        <legend>Разрешение</legend>
        <div role="radiogroup" aria-label="Разрешение" className="sq-options">
          {RESOLUTIONS.map(([resolution, tip]) => (
            <label key={resolution} className="sq-option" data-checked={!choice.text && choice.resolution === resolution ? '' : undefined}>
              <input type="radio" name="sq-resolution" checked={choice.resolution === resolution} onChange={() => change({ ...choice, resolution })} />
              <strong>{resolution}</strong>
              <small>{tip}</small>
            </label>
          ))}
        </div>
      </fieldset>
      <fieldset className="sq-group" disabled={choice.text}>
        <legend>Частота кадров</legend>
        <div role="radiogroup" aria-label="Частота кадров" className="sq-options">
          {RATES.map((fps) => (
            <label key={fps} className="sq-option" data-checked={!choice.text && choice.fps === fps ? '' : undefined}>
              <input type="radio" name="sq-fps" aria-label={`${fps} кадров в секунду`} checked={choice.fps === fps} onChange={() => change({ ...choice, fps })} />
              <strong>{fps} к/с</strong>
            </label>
          ))}
        </div>
      </fieldset>
      <label className="sq-text">
        <input type="checkbox" role="switch" checked={choice.text} onChange={(event) => change({ ...choice, text: event.target.checked })} />
        <span>
          Текст и код <small>чёткие буквы, 15 к/с</small>
        </span>
      </label>
      {note ? <p className="sq-note">{note}</p> : null}
      {запуск ? (
        <footer className="sq-foot">
          {cost}
          <button ref={start} type="button" className="sq-start" onClick={() => onPick(id)}>
            Показать
          </button>
        </footer>
      ) : (
        cost
      )}
    </div>
  );
}
