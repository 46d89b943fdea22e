// The one menu of the page: placed at the pointer or under an anchor (or as a sheet on phones),
// walked with the arrows, closed by Escape, a press outside, a resize, a blur or a scroll; one level
// of submenus that forgive a pointer cutting across a neighbouring row on its way.
import { CaretRight, Check } from '@phosphor-icons/react';
import { Fragment, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { preloadChunk } from '../../kit/chunks';
import { pushLayer } from '../../kit/layers';
import type { Rect } from '../../kit/placement';
import type { MenuItem, QuickAction } from './menuItem';
import { aimsAtSubmenu, placeAtAnchor, placeAtPoint, placeSubmenu, type Edge, type MenuPlace, type Side } from './menuPlacement';
import { noteOutsidePress } from './outsidePress';
import './menus.css';

export interface ContextMenuProps {
  x: number;
  y: number;
  items: MenuItem[];
  onClose: () => void;
  onPick?: () => void;
  ariaLabel: string;
  header?: ReactNode;
  variant?: string;
  quickActions?: QuickAction[];
  /** Controls below the items, such as a volume slider; the menu's keys leave them alone. */
  footer?: ReactNode;
  width?: number;
  якорь?: Rect | null;
  сторона?: Side;
  край?: Edge;
  лист?: boolean;
}

const SUB_CLOSE_MS = 120;
const AIM_MS = 300;
const TOUCH_QUIET_MS = 800;
const SHEET_SWALLOW_MS = 800;

const clock = () => performance.now();
const activatable = (item: MenuItem) => !item.disabled;
const inRect = (rect: Rect, x: number, y: number) => x >= rect.left && x <= rect.left + rect.width && y >= rect.top && y <= rect.top + rect.height;

/** The call area under the point, so that a menu over a call takes that area's look. */
function callArea(x: number, y: number): { тема: string | undefined } | null {
  const area = document.elementFromPoint?.(x, y)?.closest<HTMLElement>('[data-звонок]');
  return area ? { тема: area.dataset.тема } : null;
}

function preloadAll(items: MenuItem[]): void {
  for (const item of items) for (const name of [...(item.предзагрузка ?? []), ...(item.submenu ?? []).flatMap((sub) => sub.предзагрузка ?? [])]) preloadChunk(name);
}

function Row({ item, role, focusable, children, ...handlers }: { item: MenuItem; role: string; focusable: boolean; children?: ReactNode } & Record<string, unknown>) {
  return (
    <div
      role={role}
      aria-checked={item.checked}
      aria-disabled={item.disabled || undefined}
      aria-label={item.ariaLabel}
      aria-keyshortcuts={item.keyshortcuts}
      data-has-icon={item.icon ? '' : undefined}
      data-danger={item.danger ? '' : undefined}
      data-tip={item.tip}
      tabIndex={focusable ? -1 : undefined}
      className="ctx-item"
      {...handlers}
    >
      {item.checked !== undefined ? <span className="ctx-check" aria-hidden="true">{item.checked ? <Check size={12} weight="bold" /> : null}</span> : null}
      {item.icon ? <span className="ctx-icon" aria-hidden="true">{item.icon}</span> : null}
      <span className="ctx-label">
        {item.label}
        {item.hint ? <span className="ctx-hint">{item.hint}</span> : null}
      </span>
      {item.trailing ? <span className="ctx-trailing">{item.trailing}</span> : null}
      {children}
    </div>
  );
}

const itemRole = (item: MenuItem) => (item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem');

export function ContextMenu(props: ContextMenuProps) {
  const { x, y, items, onClose, onPick, ariaLabel, header, variant, quickActions, footer, width = 216, якорь, сторона = 'низ', край = 'начало', лист = false } = props;
  const menu = useRef<HTMLDivElement>(null);
  const subRef = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<MenuPlace | null>(null);
  const [openSub, setOpenSub] = useState<number | null>(null);
  const [subPlace, setSubPlace] = useState<{ index: number | null; left: number; top: number; right: boolean } | null>(null);
  const [call] = useState(() => callArea(x, y));
  const shownWidth = лист ? window.innerWidth : Math.min(width, window.innerWidth - 16);
  const latest = useRef({ onClose, якорь });
  useLayoutEffect(() => {
    latest.current = { onClose, якорь };
  });
  const touchAt = useRef(-Infinity);
  const subTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const aim = useRef<{ leave: { x: number; y: number }; until: number } | null>(null);
  const focusSubFirst = useRef(false);

  useLayoutEffect(() => {
    if (лист) return;
    const height = menu.current?.scrollHeight ?? 0;
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPlace(якорь ? placeAtAnchor(якорь, shownWidth, height, viewport, сторона, край) : placeAtPoint(x, y, shownWidth, height, viewport));
  }, [x, y, shownWidth, якорь, сторона, край, лист]);

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const element = menu.current;
    element?.focus();
    preloadAll(items);
    const close = () => latest.current.onClose();
    const release = pushLayer(close);
    let swallowUntil = -Infinity;
    const inside = (target: EventTarget | null) => !!target && (element?.contains(target as Node) || subRef.current?.contains(target as Node));
    const outside = (event: MouseEvent) => {
      if (inside(event.target)) return;
      const anchor = latest.current.якорь;
      if (anchor && inRect(anchor, event.clientX, event.clientY)) return;
      if (лист) swallowUntil = performance.now() + SHEET_SWALLOW_MS;
      noteOutsidePress(event);
      close();
    };
    const onScroll = (event: Event) => !inside(event.target) && close();
    // One tick later, so that the press that opened the menu does not close it.
    const timer = setTimeout(() => {
      document.addEventListener('mousedown', outside, true);
      window.addEventListener('resize', close);
      window.addEventListener('blur', close);
      window.addEventListener('scroll', onScroll, true);
    }, 0);
    const swallow = (event: MouseEvent) => {
      if (performance.now() < swallowUntil) {
        event.preventDefault();
        event.stopPropagation();
      }
      swallowUntil = -Infinity;
      document.removeEventListener('click', swallow, true);
    };
    return () => {
      clearTimeout(timer);
      release();
      document.removeEventListener('mousedown', outside, true);
      window.removeEventListener('resize', close);
      window.removeEventListener('blur', close);
      window.removeEventListener('scroll', onScroll, true);
      if (swallowUntil > performance.now()) document.addEventListener('click', swallow, true);
      const active = document.activeElement;
      if ((active === document.body || active === null || active.closest('.ctx-menu')) && opener?.isConnected) opener.focus();
    };
    // The menu is one opening: its items and handlers are read when it opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const clearSubTimer = () => {
    if (subTimer.current !== null) clearTimeout(subTimer.current);
    subTimer.current = null;
  };
  useEffect(() => clearSubTimer, []);

  const rowOf = (index: number) => menu.current?.querySelector<HTMLElement>(`[data-row="${index}"]`) ?? null;

  // The open submenu is its own Escape layer: Escape closes it and gives focus back to its row.
  useEffect(() => {
    if (openSub === null || лист) return;
    const row = rowOf(openSub);
    const release = pushLayer(() => {
      setOpenSub(null);
      row?.focus();
    });
    return release;
  }, [openSub, лист]);

  useLayoutEffect(() => {
    const row = openSub === null || лист ? null : rowOf(openSub);
    const sub = subRef.current;
    if (!row || !sub) return;
    setSubPlace({ index: openSub, ...placeSubmenu(row.getBoundingClientRect(), sub.offsetWidth, sub.offsetHeight, { width: window.innerWidth, height: window.innerHeight }) });
  }, [openSub, лист]);
  const subShown = subPlace && subPlace.index === openSub ? subPlace : null;

  useEffect(() => {
    if (subShown && focusSubFirst.current) {
      focusSubFirst.current = false;
      subRef.current?.querySelector<HTMLElement>('[role^="menuitem"]:not([aria-disabled="true"])')?.focus();
    }
  }, [subShown]);

  const showSub = (index: number | null, withFocus = false) => {
    clearSubTimer();
    aim.current = null;
    focusSubFirst.current = withFocus && index !== null;
    setOpenSub(index);
    if (withFocus && index !== null && index === openSub) {
      focusSubFirst.current = false;
      subRef.current?.querySelector<HTMLElement>('[role^="menuitem"]:not([aria-disabled="true"])')?.focus();
    }
  };
  const closeSubSoon = () => {
    if (subTimer.current !== null) return;
    subTimer.current = setTimeout(() => {
      subTimer.current = null;
      aim.current = null;
      setOpenSub(null);
    }, SUB_CLOSE_MS);
  };
  const stillAiming = (event: { clientX: number; clientY: number }) => {
    const current = aim.current;
    const sub = subRef.current;
    if (!current || !sub || !subShown || clock() > current.until) return false;
    return aimsAtSubmenu(current.leave, sub.getBoundingClientRect(), subShown.right, { x: event.clientX, y: event.clientY });
  };
  const touchQuiet = () => clock() - touchAt.current < TOUCH_QUIET_MS;

  const onRowEnter = (index: number, item: MenuItem) => (event: ReactPointerEvent) => {
    if (event.pointerType === 'touch' || touchQuiet() || лист) return;
    if (index === openSub) return clearSubTimer();
    if (stillAiming(event)) {
      // Crossing a neighbouring row on the way: keep the submenu until the grace ends.
      clearSubTimer();
      const left = Math.max(0, (aim.current?.until ?? 0) - clock());
      subTimer.current = setTimeout(() => {
        subTimer.current = null;
        if (!subRef.current?.matches(':hover')) showSub(item.submenu ? index : null);
      }, left);
      return;
    }
    if (item.submenu) showSub(index);
    else if (openSub !== null) closeSubSoon();
  };
  const onRowLeave = (index: number) => (event: ReactPointerEvent) => {
    if (index !== openSub || event.pointerType === 'touch' || лист) return;
    aim.current = { leave: { x: event.clientX, y: event.clientY }, until: clock() + AIM_MS };
    clearSubTimer();
    subTimer.current = setTimeout(() => {
      subTimer.current = null;
      aim.current = null;
      if (!subRef.current?.matches(':hover')) setOpenSub(null);
    }, AIM_MS);
  };
  const onMenuMove = (event: ReactPointerEvent) => {
    if (aim.current && !stillAiming(event) && !subRef.current?.contains(event.target as Node)) {
      aim.current = null;
      clearSubTimer();
      const under = (event.target as Element).closest('[data-row]');
      const index = under ? Number(under.getAttribute('data-row')) : null;
      if (index === null || !items[index]?.submenu) closeSubSoon();
      else showSub(index);
    }
  };

  const topStops = () => [
    ...[...(menu.current?.querySelectorAll<HTMLElement>('.ctx-quick [role="menuitem"]') ?? [])].slice(0, 1),
    ...(menu.current?.querySelectorAll<HTMLElement>('.ctx-list > .ctx-row-wrap > [role^="menuitem"]:not([aria-disabled="true"])') ?? []),
  ];
  const cycle = (list: HTMLElement[], from: number, step: number | 'first' | 'last') => {
    const at = step === 'first' ? 0 : step === 'last' ? list.length - 1 : from < 0 && step < 0 ? list.length - 1 : from + step;
    list[(at + list.length) % list.length]?.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const active = document.activeElement as HTMLElement | null;
    if (subRef.current?.contains(active) || active?.closest('.ctx-footer')) return;
    const inQuick = !!active?.closest('.ctx-quick');
    if (inQuick && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) {
      const quick = [...(menu.current?.querySelectorAll<HTMLElement>('.ctx-quick [role="menuitem"]') ?? [])];
      cycle(quick, quick.indexOf(active as HTMLElement), event.key === 'ArrowRight' ? 1 : -1);
      event.preventDefault();
      return;
    }
    const list = topStops();
    const at = inQuick ? 0 : list.indexOf(active as HTMLElement);
    if (event.key === 'ArrowDown') cycle(list, at, 1);
    else if (event.key === 'ArrowUp') cycle(list, at, -1);
    else if (event.key === 'Home') cycle(list, 0, 'first');
    else if (event.key === 'End') cycle(list, 0, 'last');
    else if (event.key !== 'Tab') return;
    event.preventDefault();
  };
  const onSubKeyDown = (event: KeyboardEvent) => {
    const list = [...(subRef.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]:not([aria-disabled="true"])') ?? [])];
    const at = list.indexOf(document.activeElement as HTMLElement);
    if (event.key === 'ArrowDown') cycle(list, at, 1);
    else if (event.key === 'ArrowUp') cycle(list, at, -1);
    else if (event.key === 'Home') cycle(list, 0, 'first');
    else if (event.key === 'End') cycle(list, 0, 'last');
    else if (event.key === 'ArrowLeft') {
      const row = openSub === null ? null : rowOf(openSub);
      setOpenSub(null);
      row?.focus();
    } else if (event.key !== 'Tab') return;
    event.preventDefault();
    event.stopPropagation();
  };

  const activate = (item: MenuItem) => {
    if (!activatable(item)) return;
    const before = item.selectionToken?.();
    item.onClick?.();
    if (item.checked !== undefined) return;
    if (item.selectionToken && item.selectionToken() === before) return;
    onClose();
    if (item.уводит) onPick?.();
  };

  const leafHandlers = (item: MenuItem) => ({
    onPointerMove: (event: ReactPointerEvent) => !item.disabled && event.pointerType !== 'touch' && !touchQuiet() && (event.currentTarget as HTMLElement).focus(),
    onClick: () => activate(item),
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      activate(item);
    },
  });

  const submenuRows = (item: MenuItem) => (item.submenu ?? []).map((sub, at) => (
    <Fragment key={`${at}-${sub.label}`}>
      {sub.sep ? <div className="ctx-sep" role="separator" /> : null}
      <Row item={sub} role={itemRole(sub)} focusable {...leafHandlers(sub)} />
    </Fragment>
  ));

  const row = (item: MenuItem, index: number) => (
    <div key={`${index}-${item.label}`} className="ctx-row-wrap" onPointerEnter={onRowEnter(index, item)} onPointerLeave={onRowLeave(index)}>
      {item.sep ? <div className="ctx-sep" role="separator" /> : null}
      {item.submenu ? (
        <Row
          item={item}
          role="menuitem"
          focusable
          data-row={index}
          aria-haspopup="menu"
          aria-expanded={openSub === index}
          onPointerMove={(event: ReactPointerEvent) => !item.disabled && event.pointerType !== 'touch' && !touchQuiet() && (event.currentTarget as HTMLElement).focus()}
          onClick={() => !item.disabled && (openSub === index && (touchQuiet() || лист) ? showSub(null) : showSub(index, !touchQuiet() && !лист))}
          onKeyDown={(event: KeyboardEvent) => {
            if (event.key !== 'Enter' && event.key !== ' ' && event.key !== 'ArrowRight') return;
            event.preventDefault();
            if (!item.disabled) showSub(index, true);
          }}
        >
          <CaretRight size={12} aria-hidden="true" className="ctx-caret" data-open={openSub === index ? '' : undefined} />
        </Row>
      ) : (
        <Row item={item} role={itemRole(item)} focusable data-row={index} {...leafHandlers(item)} />
      )}
      {лист && item.submenu && openSub === index ? (
        <div className="ctx-inline-sub" role="menu" aria-label={item.label} onKeyDown={onSubKeyDown} ref={subRef}>
          {submenuRows(item)}
        </div>
      ) : null}
    </div>
  );

  const subItem = openSub === null ? null : items[openSub];
  return createPortal(
    <>
      {лист ? <div className="ctx-sheet-scrim" aria-hidden="true" /> : null}
      <div
        ref={menu}
        className={`ctx-menu${лист ? ' ctx-sheet' : ''}${place?.maxHeight ? ' is-scrollable' : ''}`}
        role="menu"
        aria-label={ariaLabel}
        tabIndex={-1}
        data-popover-layer="true"
        data-variant={variant}
        data-звонок={call ? '' : undefined}
        data-тема={call?.тема}
        style={
          лист
            ? undefined
            : {
                width: shownWidth,
                left: place?.left ?? x,
                top: place?.top ?? y,
                maxHeight: place?.maxHeight ?? undefined,
                transformOrigin: place?.origin,
                visibility: place ? 'visible' : 'hidden',
              }
        }
        onKeyDown={onKeyDown}
        onPointerDown={(event) => {
          if (event.pointerType === 'touch') touchAt.current = clock();
        }}
        onPointerMove={onMenuMove}
        onContextMenu={(event) => event.preventDefault()}
      >
        {лист ? <div className="ctx-sheet-handle" aria-hidden="true" /> : null}
        {header ? <div className="ctx-header">{header}</div> : null}
        {quickActions && quickActions.length > 0 ? (
          <div className="ctx-quick" role="group" aria-label="Быстрые реакции">
            {quickActions.map((action) => (
              <button
                key={action.key}
                type="button"
                role="menuitem"
                tabIndex={-1}
                className="ctx-quick-action"
                aria-label={action.label}
                data-tip={action.label}
                onClick={() => {
                  action.onClick();
                  onClose();
                }}
              >
                {action.content}
              </button>
            ))}
          </div>
        ) : null}
        <div className="ctx-list">{items.map((item, index) => row(item, index))}</div>
        {footer ? <div className="ctx-footer">{footer}</div> : null}
      </div>
      {!лист && subItem?.submenu ? (
        <div
          ref={subRef}
          className="ctx-menu ctx-sub"
          role="menu"
          aria-label={subItem.label}
          data-popover-layer="true"
          data-звонок={call ? '' : undefined}
          data-тема={call?.тема}
          style={{ left: subShown?.left ?? 0, top: subShown?.top ?? 0, visibility: subShown ? 'visible' : 'hidden' }}
          onKeyDown={onSubKeyDown}
          onPointerEnter={() => {
            clearSubTimer();
            aim.current = null;
          }}
          onPointerLeave={(event) => {
            const under = document.elementFromPoint?.(event.clientX, event.clientY);
            if (!under || !menu.current?.contains(under)) closeSubSoon();
          }}
          onPointerDown={(event) => {
            if (event.pointerType === 'touch') touchAt.current = clock();
          }}
          onContextMenu={(event) => event.preventDefault()}
        >
          {submenuRows(subItem)}
        </div>
      ) : null}
    </>,
    document.body,
  );
}
