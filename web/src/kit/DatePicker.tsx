// A date field: a button that shows the chosen day and opens a month calendar under it.
import { CalendarBlank, CaretLeft, CaretRight } from '@phosphor-icons/react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { MONTHS, WEEKDAYS, longDay, monthGrid, moveDay, noon, parseDay, sameDay, shortDay, withinRange, writeDay } from './calendar';
import { inLaterPopover, pushLayer } from './layers';
import './kit.css';
import './pieces.css';

interface Props {
  value: string | null;
  onChange: (value: string) => void;
  min?: string;
  max?: string;
  label: string;
  placeholder?: string;
  disabled?: boolean;
  autoFocus?: boolean;
  openOnMount?: boolean;
  className?: string;
}

const GAP = 6;
const EDGE = 8;

function placeCalendar(field: DOMRect, width: number, height: number) {
  const below = field.bottom + GAP;
  const top = below + height <= window.innerHeight - EDGE ? below : Math.max(EDGE, field.top - GAP - height);
  const left = Math.max(EDGE, Math.min(field.left, window.innerWidth - EDGE - width));
  return { left, top, origin: `${Math.round(field.left + field.width / 2 - left)}px ${top >= below ? '0px' : `${height}px`}` };
}

interface CalendarProps {
  field: HTMLElement;
  value: Date | null;
  min?: string;
  max?: string;
  onPick: (day: Date) => void;
  onClose: () => void;
  label?: string;
}

export function Calendar({ field, value, min, max, onPick, onClose, label = 'Выбор даты' }: CalendarProps) {
  const box = useRef<HTMLDivElement>(null);
  const [today] = useState(() => noon(new Date()));
  const [focused, setFocused] = useState<Date>(() => value ?? today);
  const [place, setPlace] = useState<{ left: number; top: number; origin: string } | null>(null);
  const latest = useRef(onClose);
  useLayoutEffect(() => {
    latest.current = onClose;
  });

  useLayoutEffect(() => {
    const element = box.current;
    if (element) setPlace(placeCalendar(field.getBoundingClientRect(), element.offsetWidth, element.offsetHeight));
  }, [field]);

  useEffect(() => {
    const close = () => latest.current();
    const release = pushLayer(close);
    const outside = (event: MouseEvent) => {
      const target = event.target as Element;
      if (box.current?.contains(target) || field.contains(target) || (box.current && inLaterPopover(box.current, target))) return;
      close();
    };
    // The calendar follows its field while it stays in sight, and goes when it scrolls out.
    const follow = () => {
      const rect = field.getBoundingClientRect();
      if (rect.bottom < 0 || rect.top > window.innerHeight) return close();
      const element = box.current;
      if (element) setPlace(placeCalendar(rect, element.offsetWidth, element.offsetHeight));
    };
    document.addEventListener('mousedown', outside, true);
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      release();
      document.removeEventListener('mousedown', outside, true);
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [field]);

  const placed = place !== null;
  useEffect(() => {
    box.current?.querySelector<HTMLElement>(`[data-day="${writeDay(focused)}"]`)?.focus();
  }, [focused, placed]);

  const onKeyDown = (event: KeyboardEvent) => {
    const next = moveDay(focused, event.key, event.shiftKey);
    if (!next) return;
    event.preventDefault();
    setFocused(next);
  };
  const days = monthGrid(focused);
  const todayAllowed = withinRange(today, min, max);
  return createPortal(
    <div
      ref={box}
      className="calendar"
      role="dialog"
      aria-label={label}
      data-popover-layer="true"
      style={{ left: place?.left ?? 0, top: place?.top ?? 0, transformOrigin: place?.origin, visibility: place ? 'visible' : 'hidden' }}
    >
      <div className="calendar-head">
        <button type="button" className="icon-button" aria-label="Предыдущий месяц" onClick={() => setFocused(moveDay(focused, 'PageUp', false) as Date)}>
          <CaretLeft size={16} />
        </button>
        <strong className="calendar-title" aria-live="polite">{`${MONTHS[focused.getMonth()]} ${focused.getFullYear()}`}</strong>
        <button type="button" className="icon-button" aria-label="Следующий месяц" onClick={() => setFocused(moveDay(focused, 'PageDown', false) as Date)}>
          <CaretRight size={16} />
        </button>
      </div>
      <div className="calendar-grid" role="grid" onKeyDown={onKeyDown}>
        <div role="row" className="calendar-row">
          {WEEKDAYS.map((day) => (
            <span key={day} role="columnheader" className="calendar-weekday">
              {day}
            </span>
          ))}
        </div>
        {Array.from({ length: 6 }, (_, week) => (
          <div role="row" className="calendar-row" key={week}>
            {days.slice(week * 7, week * 7 + 7).map((day) => {
              const allowed = withinRange(day, min, max);
              return (
                <button
                  key={writeDay(day)}
                  type="button"
                  role="gridcell"
                  className="calendar-day"
                  data-day={writeDay(day)}
                  data-other-month={day.getMonth() !== focused.getMonth() ? '' : undefined}
                  data-today={sameDay(day, today) ? '' : undefined}
                  aria-selected={sameDay(day, value)}
                  aria-label={longDay(day)}
                  aria-disabled={!allowed || undefined}
                  tabIndex={sameDay(day, focused) ? 0 : -1}
                  onClick={() => allowed && onPick(day)}
                >
                  {day.getDate()}
                </button>
              );
            })}
          </div>
        ))}
      </div>
      <button type="button" className="button calendar-today" disabled={!todayAllowed} onClick={() => onPick(today)}>
        Сегодня
      </button>
    </div>,
    document.body,
  );
}

export function DatePicker({ value, onChange, min, max, label, placeholder = 'Выбрать дату', disabled = false, autoFocus = false, openOnMount = false, className }: Props) {
  const [open, setOpen] = useState(openOnMount);
  const [fieldElement, setFieldElement] = useState<HTMLButtonElement | null>(null);
  const day = parseDay(value);
  const close = () => {
    setOpen(false);
    fieldElement?.focus();
  };
  return (
    <>
      <button
        ref={setFieldElement}
        type="button"
        className={className ? `date-field ${className}` : 'date-field'}
        aria-label={`${label}: ${day ? longDay(day) : 'не выбрана'}`}
        aria-haspopup="dialog"
        aria-expanded={open}
        data-popover-trigger={open ? 'true' : undefined}
        disabled={disabled}
        autoFocus={autoFocus}
        onClick={() => setOpen(!open)}
      >
        <span className={day ? undefined : 'date-placeholder'}>{day ? shortDay(day) : placeholder}</span>
        <CalendarBlank size={16} aria-hidden="true" />
      </button>
      {open && fieldElement && !disabled ? (
        <Calendar
          field={fieldElement}
          value={day}
          min={min}
          max={max}
          onClose={close}
          onPick={(picked) => {
            onChange(writeDay(picked));
            close();
          }}
        />
      ) : null}
    </>
  );
}
