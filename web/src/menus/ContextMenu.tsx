// The one menu of the page: placed at the pointer or under an anchor, walked with the arrows,
// closed by Escape, a press outside, a resize or a blur; one level of submenus.
import { CaretRight, Check } from '@phosphor-icons/react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { preloadChunk } from '../frame/chunks';
import { pushLayer } from '../kit/layers';
import type { MenuItem } from './menuItem';
import './menus.css';

interface Props {
  x: number;
  y: number;
  items: MenuItem[];
  onClose: () => void;
  onPick?: () => void;
  ariaLabel: string;
  header?: ReactNode;
  width?: number;
}

const EDGE = 8;

/** Prefer right of the point, then left; below, then above; 8 px from the edges. */
export function placeAtPoint(x: number, y: number, width: number, height: number, viewport: { width: number; height: number }) {
  const left = x + 2 + width <= viewport.width - EDGE ? x + 2 : Math.max(EDGE, x - 2 - width);
  const top = y + 2 + height <= viewport.height - EDGE ? y + 2 : Math.max(EDGE, y - 2 - height);
  return { left, top };
}

const activatable = (item: MenuItem) => !item.disabled;

export function ContextMenu({ x, y, items, onClose, onPick, ariaLabel, header, width = 216 }: Props) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const [openSub, setOpenSub] = useState<number | null>(null);
  const shownWidth = Math.min(width, window.innerWidth - 16);

  useLayoutEffect(() => {
    const height = menu.current?.offsetHeight ?? 0;
    setPlace(placeAtPoint(x, y, shownWidth, height, { width: window.innerWidth, height: window.innerHeight }));
  }, [x, y, shownWidth]);

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const element = menu.current;
    element?.focus();
    for (const item of items) for (const name of [...(item.предзагрузка ?? []), ...(item.submenu ?? []).flatMap((sub) => sub.предзагрузка ?? [])]) preloadChunk(name);
    const release = pushLayer(onClose);
    // One tick later, so that the press that opened the menu does not close it.
    const timer = setTimeout(() => {
      document.addEventListener('mousedown', outside, true);
      window.addEventListener('resize', onClose);
      window.addEventListener('blur', onClose);
    }, 0);
    function outside(event: MouseEvent) {
      if (!element?.contains(event.target as Node)) onClose();
    }
    return () => {
      clearTimeout(timer);
      release();
      document.removeEventListener('mousedown', outside, true);
      window.removeEventListener('resize', onClose);
      window.removeEventListener('blur', onClose);
      const active = document.activeElement;
      if ((active === document.body || element?.contains(active)) && opener?.isConnected) opener.focus();
    };
  }, [items, onClose]);

  const rows = () => [...(menu.current?.querySelectorAll<HTMLElement>(':scope > .ctx-list > [role^="menuitem"]:not([aria-disabled="true"])') ?? [])];
  const onKeyDown = (event: KeyboardEvent) => {
    const list = rows();
    const at = list.indexOf(document.activeElement as HTMLElement);
    const go = (index: number) => list[(index + list.length) % list.length]?.focus();
    if (event.key === 'ArrowDown') go(at + 1);
    else if (event.key === 'ArrowUp') go(at < 0 ? -1 : at - 1);
    else if (event.key === 'Home') go(0);
    else if (event.key === 'End') go(-1);
    else if (event.key === 'Tab') {
      /* swallowed */
    } else return;
    event.preventDefault();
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

  const row = (item: MenuItem, index: number, inSub: boolean) => (
    <div key={`${index}-${item.label}`} className="ctx-row-wrap" onPointerEnter={() => !inSub && setOpenSub(item.submenu ? index : null)}>
      {item.sep ? <div className="ctx-sep" role="separator" /> : null}
      <div
        role={item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem'}
        aria-checked={item.checked}
        aria-disabled={item.disabled || undefined}
        aria-haspopup={item.submenu ? 'menu' : undefined}
        aria-expanded={item.submenu ? openSub === index : undefined}
        aria-label={item.ariaLabel}
        aria-keyshortcuts={item.keyshortcuts}
        data-has-icon={item.icon ? '' : undefined}
        data-danger={item.danger ? '' : undefined}
        data-tip={item.tip}
        tabIndex={-1}
        className="ctx-item"
        onPointerMove={(event) => !item.disabled && event.pointerType !== 'touch' && (event.currentTarget as HTMLElement).focus()}
        onClick={() => (item.submenu ? setOpenSub(openSub === index ? null : index) : activate(item))}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ' || (event.key === 'ArrowRight' && item.submenu)) {
            event.preventDefault();
            if (item.submenu) setOpenSub(index);
            else activate(item);
          }
        }}
      >
        {item.checked !== undefined ? <span className="ctx-check" aria-hidden="true">{item.checked ? <Check size={12} weight="bold" /> : null}</span> : null}
        {item.icon ? <span className="ctx-icon" aria-hidden="true">{item.icon}</span> : null}
        <span className="ctx-label">
          {item.label}
          {item.hint ? <span className="ctx-hint">{item.hint}</span> : null}
        </span>
        {item.trailing ? <span className="ctx-trailing">{item.trailing}</span> : null}
        {item.submenu ? <CaretRight size={12} aria-hidden="true" /> : null}
      </div>
      {item.submenu && openSub === index ? (
        <div className="ctx-menu ctx-sub" role="menu" data-popover-layer="true">
          {item.submenu.map((sub, at) => row(sub, at, true))}
        </div>
      ) : null}
    </div>
  );

  return createPortal(
    <div
      ref={menu}
      className="ctx-menu"
      role="menu"
      aria-label={ariaLabel}
      tabIndex={-1}
      data-popover-layer="true"
      style={{ width: shownWidth, left: place?.left ?? x, top: place?.top ?? y, visibility: place ? 'visible' : 'hidden' }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {header ? <div className="ctx-header">{header}</div> : null}
      <div className="ctx-list">{items.map((item, index) => row(item, index, false))}</div>
    </div>,
    document.body,
  );
}
