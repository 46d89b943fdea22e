// The application's own drop-down select: a button that opens a floating list, with the keyboard,
// type-ahead, a windowed list for long option sets and a place that keeps the list on screen.
import { CaretDown, Check } from '@phosphor-icons/react';
import { Fragment, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { pushLayer } from './layers';
import { useNarrow } from './narrow';
import {
  buttonLabel,
  chosenOption,
  firstEnabled,
  isGrouped,
  isPlaceholder,
  lastEnabled,
  listPlacement,
  listedOptions,
  nextEnabled,
  renderedRange,
  rowHeight,
  typeAhead,
  widestOptions,
  windowed,
  type ListPlace,
  type SelectGroup,
  type SelectOption,
  type SelectOptions,
} from './selectModel';
import { buttonInSight } from './inSight';
import './select.css';

export type { SelectGroup, SelectOption, SelectOptions } from './selectModel';

interface Props {
  value: string;
  options: SelectOptions;
  onChange: (value: string) => void;
  placeholder?: string;
  label?: string;
  id?: string;
  stableWidth?: boolean;
  lead?: ReactNode;
  describedBy?: string;
  wrapLabel?: boolean;
  disabled?: boolean;
  required?: boolean;
  invalid?: boolean;
}

const SCROLL_MARGIN = 8;

function optionName(option: SelectOption): string | undefined {
  if (!option.знак && !option.hint) return undefined;
  return [option.label, option.знак?.имя, option.hint].filter(Boolean).join(', ');
}

function Row({ option, id, chosen, cursor, checkSlot, onPick, position }: {
  option: SelectOption;
  id: string;
  chosen: boolean;
  cursor: boolean;
  checkSlot: boolean;
  onPick: () => void;
  position?: { index: number; size: number };
}) {
  return (
    <div
      id={id}
      role="option"
      className="select-row"
      aria-selected={chosen}
      aria-disabled={option.disabled || undefined}
      aria-label={optionName(option)}
      aria-posinset={position ? position.index + 1 : undefined}
      aria-setsize={position?.size}
      data-cursor={cursor || undefined}
      onClick={() => !option.disabled && onPick()}
    >
      {option.ico ? <span className="select-ico" aria-hidden="true">{option.ico}</span> : null}
      <span className="select-row-label">
        {option.label}
        {option.знак ? <span className="select-badge" aria-hidden="true">{option.знак.узел}</span> : null}
      </span>
      {option.hint ? <span className="select-hint">{option.hint}</span> : null}
      {chosen ? <Check className="select-check" size={16} weight="bold" aria-hidden="true" /> : checkSlot ? <span className="select-check" aria-hidden="true" /> : null}
    </div>
  );
}

export function SelectBox({ value, options, onChange, placeholder = 'Выбрать…', label, id, stableWidth = false, lead, describedBy, wrapLabel = false, disabled = false, required, invalid }: Props) {
  const listId = useId();
  const rowId = (index: number) => `${listId}-${index}`;
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [cursor, setCursor] = useState(-1);
  const [place, setPlace] = useState<ListPlace | null>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const pointer = useRef<{ x: number; y: number } | null>(null);
  const keyMoved = useRef(false);
  const touch = useNarrow();

  const listed = listedOptions(options);
  const chosen = chosenOption(options, value);
  const off = disabled || listed.length === 0;
  const long = windowed(options, wrapLabel);
  const row = rowHeight(touch);
  const checkSlot = listed.some((option) => option.hint);

  const close = () => {
    setOpen(false);
    setPlace(null);
  };
  const openList = () => {
    if (off || !button.current || !buttonInSight(button.current)) return;
    const at = chosen ? listed.indexOf(chosen) : -1;
    setCursor(at >= 0 && !listed[at].disabled ? at : firstEnabled(listed));
    pointer.current = null;
    keyMoved.current = true;
    setOpen(true);
  };
  const pick = (index: number) => {
    const option = listed[index];
    if (!option || option.disabled) return;
    if (option.value !== chosen?.value || !chosen) onChange(option.value);
    close();
  };

  // Placed from the button and the list's natural size, before the list is painted.
  // Placed again when the list's size changes, as when a font arrives.
  useLayoutEffect(() => {
    const element = list.current;
    if (!open || !button.current || !element) return;
    const placeList = () => {
      if (!button.current) return;
      const content = { width: element.offsetWidth, height: element.scrollHeight + element.offsetHeight - element.clientHeight };
      setPlace(listPlacement(button.current.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight }, content, touch));
    };
    placeList();
    const sizes = typeof ResizeObserver === 'function' ? new ResizeObserver(placeList) : null;
    sizes?.observe(element);
    return () => sizes?.disconnect();
  }, [open, touch]);

  // Escape, a press outside, and the button going out of sight close the list.
  useEffect(() => {
    if (!open) return;
    const release = pushLayer(close);
    const outside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (button.current?.contains(target) || list.current?.contains(target)) return;
      close();
    };
    let frame = 0;
    const recheck = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (!button.current || !buttonInSight(button.current)) close();
      });
    };
    document.addEventListener('pointerdown', outside, true);
    window.addEventListener('scroll', recheck, true);
    window.addEventListener('resize', recheck);
    return () => {
      release();
      cancelAnimationFrame(frame);
      document.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('scroll', recheck, true);
      window.removeEventListener('resize', recheck);
    };
  }, [open]);

  // A cursor moved by keyboard stays in view with a margin.
  useLayoutEffect(() => {
    const element = list.current;
    if (!open || !element || !keyMoved.current || cursor < 0) return;
    keyMoved.current = false;
    const rowElement = document.getElementById(rowId(cursor));
    const top = rowElement ? rowElement.offsetTop : cursor * row;
    const height = rowElement ? rowElement.offsetHeight : row;
    if (top - SCROLL_MARGIN < element.scrollTop) element.scrollTop = Math.max(0, top - SCROLL_MARGIN);
    else if (top + height + SCROLL_MARGIN > element.scrollTop + element.clientHeight) element.scrollTop = top + height + SCROLL_MARGIN - element.clientHeight;
  });

  const moveTo = (index: number) => {
    if (index < 0) return;
    keyMoved.current = true;
    setCursor(index);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (off) return;
    if (!open) {
      if (['ArrowDown', 'ArrowUp', 'Enter', ' '].includes(event.key)) {
        event.preventDefault();
        openList();
      }
      return;
    }
    const printable = event.key.length === 1 && event.key !== ' ' && !event.ctrlKey && !event.metaKey && !event.altKey;
    if (event.key === 'ArrowDown') moveTo(nextEnabled(listed, cursor, 1));
    else if (event.key === 'ArrowUp') moveTo(nextEnabled(listed, cursor < 0 ? 0 : cursor, -1));
    else if (event.key === 'Home') moveTo(firstEnabled(listed));
    else if (event.key === 'End') moveTo(lastEnabled(listed));
    else if (event.key === 'Enter' || event.key === ' ') pick(cursor);
    else if (printable) moveTo(typeAhead(listed, cursor, event.key));
    else if (event.key === 'Tab') return close();
    else return;
    event.preventDefault();
  };

  const rowOf = (option: SelectOption, index: number, position?: { index: number; size: number }) => (
    <Row
      key={`${index}:${option.value}`}
      option={option}
      id={rowId(index)}
      chosen={option === chosen}
      cursor={index === cursor}
      checkSlot={checkSlot}
      position={position}
      onPick={() => pick(index)}
    />
  );

  const body = () => {
    if (long) {
      const view = place?.maxHeight ?? 240;
      const range = renderedRange(scrollTop, view, listed.length, row);
      const indices: number[] = [];
      for (let index = range.from; index <= range.to; index += 1) indices.push(index);
      const outside = cursor >= 0 && (cursor < range.from || cursor > range.to);
      return (
        <div className="select-window" style={{ height: listed.length * row }}>
          <div className="select-widest" aria-hidden="true">
            {widestOptions(listed).map((option, index) => (
              <div key={index} className="select-row">
                {option.ico ? <span className="select-ico">{option.ico}</span> : null}
                <span className="select-row-label">
                  {option.label}
                  {option.знак ? <span className="select-badge">{option.знак.узел}</span> : null}
                </span>
                {option.hint ? <span className="select-hint">{option.hint}</span> : null}
                <span className="select-check" />
              </div>
            ))}
          </div>
          {(outside ? [cursor, ...indices] : indices).map((index) => (
            <div key={index} className="select-slot" style={{ top: index * row, height: row }}>
              {rowOf(listed[index], index, { index, size: listed.length })}
            </div>
          ))}
        </div>
      );
    }
    if (isGrouped(options)) {
      let index = 0;
      return (options as readonly SelectGroup[]).map((group, number) => (
        <div key={number} role="group" aria-label={group.группа} className="select-group">
          <div className="select-group-head" aria-hidden="true">
            {group.группа}
          </div>
          {group.пункты.filter((option) => !isPlaceholder(option)).map((option) => {
            const at = index++;
            return <Fragment key={at}>{rowOf(option, at)}</Fragment>;
          })}
        </div>
      ));
    }
    return listed.map((option, index) => rowOf(option, index));
  };

  return (
    <>
      <button
        ref={button}
        id={id}
        type="button"
        role="combobox"
        className="select-button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && cursor >= 0 ? rowId(cursor) : undefined}
        aria-label={label}
        aria-describedby={describedBy}
        aria-required={required || undefined}
        aria-invalid={invalid || undefined}
        data-wrap={wrapLabel || undefined}
        disabled={off}
        onClick={() => (open ? close() : openList())}
        onKeyDown={onKeyDown}
      >
        {lead}
        <span className="select-labels">
          <span className={chosen ? 'select-shown' : 'select-shown select-placeholder'}>{buttonLabel(options, value, placeholder)}</span>
          {stableWidth
            ? listed.map((option, index) => (
                <span key={index} className="select-reserve" aria-hidden="true">
                  {option.label}
                </span>
              ))
            : null}
        </span>
        <CaretDown className="select-caret" size={14} weight="bold" aria-hidden="true" />
      </button>
      {open
        ? createPortal(
            <div
              ref={list}
              id={listId}
              role="listbox"
              aria-label={label}
              className="select-list"
              data-popover-layer="true"
              data-touch={touch || undefined}
              data-above={place?.above || undefined}
              style={
                place
                  ? { left: place.left, top: place.top, maxHeight: place.maxHeight, ...(touch ? { width: place.width } : { minWidth: place.minWidth, maxWidth: place.maxWidth }) }
                  : { left: 0, top: 0, visibility: 'hidden' }
              }
              onMouseDown={(event) => event.preventDefault()}
              onPointerMove={(event) => {
                const target = (event.target as Element).closest<HTMLElement>('[role="option"]');
                const index = target ? Number(target.id.slice(listId.length + 1)) : -1;
                const last = pointer.current;
                const at = { x: event.clientX, y: event.clientY };
                pointer.current = at;
                if (index >= 0 && (!last || last.x !== at.x || last.y !== at.y)) setCursor(index);
              }}
              onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
            >
              {body()}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
