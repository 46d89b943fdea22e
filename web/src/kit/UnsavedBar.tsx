// The bar at the bottom of settings while changes are unsaved: reset or save, a warning flash when
// the user tries to leave, and focus handed back when it goes away under the keyboard.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import './kit.css';
import './pieces.css';

interface Props {
  open: boolean;
  тревога: number;
  сохраняется: boolean;
  отказ?: string | null;
  onReset: () => void;
  onSave: () => void;
  saveDisabled?: boolean;
  вид?: 'настройки' | 'профиль';
}

const ALARM_MS = 2400;
const LISTS = '[role="listbox"],[role="list"],[role="tablist"],[role="radiogroup"],ul,ol';

/** Where focus was before it entered the bar, and its place in its list should it vanish. */
interface Before {
  element: HTMLElement;
  list: Element | null;
  index: number;
}

function remember(element: HTMLElement): Before {
  const list = element.parentElement?.closest(LISTS) ?? null;
  const items = list ? [...list.querySelectorAll<HTMLElement>('button,a[href],[tabindex],[role="option"],[role="tab"]')] : [];
  return { element, list, index: items.indexOf(element) };
}

function restore(before: Before | null, bar: HTMLElement | null): void {
  if (before?.element.isConnected) return before.element.focus();
  if (before?.list?.isConnected && before.index >= 0) {
    const items = [...before.list.querySelectorAll<HTMLElement>('button,a[href],[tabindex],[role="option"],[role="tab"]')];
    const same = items[Math.min(before.index, items.length - 1)];
    if (same) return same.focus();
  }
  bar?.closest<HTMLElement>('[role="dialog"]')?.focus();
}

export function UnsavedBar({ open, тревога, сохраняется, отказ, onReset, onSave, saveDisabled = false, вид = 'настройки' }: Props) {
  const bar = useRef<HTMLDivElement>(null);
  const before = useRef<Before | null>(null);
  const focusInside = useRef(false);
  const [alarmAt, setAlarmAt] = useState<number | null>(null);
  const seenAlarm = useRef(тревога);

  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target as HTMLElement;
      focusInside.current = !!bar.current?.contains(target);
      if (!focusInside.current) before.current = remember(target);
    };
    document.addEventListener('focusin', onFocusIn);
    return () => document.removeEventListener('focusin', onFocusIn);
  }, []);

  useLayoutEffect(() => {
    if (open || !focusInside.current) return;
    focusInside.current = false;
    const active = document.activeElement;
    if (active === null || active === document.body || bar.current?.contains(active)) restore(before.current, bar.current);
  }, [open]);

  useEffect(() => {
    if (тревога === seenAlarm.current) return;
    seenAlarm.current = тревога;
    if (!open) return;
    const started = тревога;
    const show = setTimeout(() => setAlarmAt(started), 0);
    const hide = setTimeout(() => setAlarmAt((current) => (current === started ? null : current)), ALARM_MS);
    return () => {
      clearTimeout(show);
      clearTimeout(hide);
    };
  }, [тревога, open]);

  const alarmed = open && alarmAt !== null;
  const text = alarmed ? 'Аккуратнее, вы не сохранили изменения!' : (отказ ?? 'Не забудьте сохранить изменения!');
  return (
    <div ref={bar} className="unsaved-bar" data-open={open ? '' : undefined} data-alarm={alarmed ? String(alarmAt) : undefined} inert={!open} aria-hidden={!open || undefined} data-поиск-нет="" role="region" aria-label="Несохранённые изменения">
      <p className="unsaved-text" role={отказ && !alarmed ? 'alert' : 'status'}>
        {text}
      </p>
      <div className="unsaved-actions" inert={сохраняется}>
        <button type="button" className="button link" onClick={onReset} disabled={сохраняется}>
          Сброс
        </button>
        <button type="button" className="button primary" onClick={onSave} disabled={сохраняется || saveDisabled} aria-busy={сохраняется || undefined}>
          {сохраняется ? 'Сохраняем…' : вид === 'профиль' ? 'Сохранить' : 'Сохранить изменения'}
        </button>
      </div>
    </div>
  );
}
