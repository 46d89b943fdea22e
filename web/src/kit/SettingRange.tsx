// A labelled range with its default: the track marks it, a note names it, a button returns to it.
import { ArrowCounterClockwise } from '@phosphor-icons/react';
import { useId } from 'react';
import './kit.css';

interface Props {
  подпись: string;
  значение: number;
  умолчание: number;
  min: number;
  max: number;
  step?: number;
  единица: string;
  подсказка?: string;
  деления?: readonly number[];
  onИзменить: (value: number) => void;
  onОтпустить?: (value: number) => void;
}

export function SettingRange(props: Props) {
  const { подпись, значение, умолчание, min, max, step = 1, единица, подсказка, деления, onИзменить, onОтпустить } = props;
  const id = useId();
  const atDefault = значение === умолчание;
  const share = (value: number) => (max > min ? Math.min(1, Math.max(0, (value - min) / (max - min))) * 100 : 0);
  const commit = (value: number) => {
    onИзменить(value);
    onОтпустить?.(value);
  };
  return (
    <div className="setting-range">
      <label htmlFor={id} className="setting-range-label">
        {подпись}: {значение} {единица}
        {!atDefault ? <span className="setting-range-default"> по умолчанию {умолчание} {единица}</span> : null}
      </label>
      {подсказка ? <p className="setting-range-hint">{подсказка}</p> : null}
      <div className="setting-range-track" style={{ ['--умолчание' as string]: `${share(умолчание)}%` }}>
        <input
          id={id}
          type="range"
          min={min}
          max={max}
          step={step}
          value={значение}
          style={{ ['--заполнено' as string]: `${share(значение).toFixed(2)}%` }}
          aria-valuetext={`${значение} ${единица}, по умолчанию ${умолчание} ${единица}`}
          onChange={(event) => onИзменить(Number(event.target.value))}
          onPointerUp={(event) => onОтпустить?.(Number((event.target as HTMLInputElement).value))}
          onKeyUp={(event) => onОтпустить?.(Number((event.target as HTMLInputElement).value))}
        />
      </div>
      <div className="setting-range-foot">
        {max > min
          ? деления?.map((mark) => (
              <button key={mark} type="button" className="button small" onClick={() => commit(mark)}>
                {mark}
              </button>
            ))
          : null}
        <button type="button" className="button small" disabled={atDefault} onClick={() => commit(умолчание)}>
          <ArrowCounterClockwise size={14} aria-hidden="true" />
          Вернуть {умолчание} {единица}
        </button>
      </div>
    </div>
  );
}
