// The handle between the sidebar and the main column.
import { useRef, type KeyboardEvent, type PointerEvent } from 'react';
import { SIDEBAR_DEFAULT, clampSidebar } from './sidebarWidth';

interface Props {
  width: number;
  onChange: (width: number) => void;
  onCommit: (width: number) => void;
}

export function ColumnResizer({ width, onChange, onCommit }: Props) {
  const drag = useRef<{ startX: number; startWidth: number; last: number } | null>(null);
  const set = (next: number, commit: boolean) => {
    const clamped = clampSidebar(next, window.innerWidth);
    onChange(clamped);
    if (commit) onCommit(clamped);
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { startX: event.clientX, startWidth: width, last: width };
    document.body.classList.add('resizing-cols');
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    if (!state) return;
    state.last = clampSidebar(state.startWidth + event.clientX - state.startX, window.innerWidth);
    onChange(state.last);
  };
  const end = () => {
    const state = drag.current;
    if (!state) return;
    drag.current = null;
    document.body.classList.remove('resizing-cols');
    onCommit(state.last);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.shiftKey ? 48 : 16;
    if (event.key === 'ArrowLeft') set(width - step, true);
    else if (event.key === 'ArrowRight') set(width + step, true);
    else if (event.key === 'Home' || event.key === 'Enter') set(SIDEBAR_DEFAULT, true);
    else return;
    event.preventDefault();
  };
  return (
    <div
      className="column-resizer"
      role="separator"
      aria-orientation="vertical"
      aria-label="Ширина списка каналов"
      aria-valuenow={width}
      tabIndex={0}
      data-tip="Потяните, чтобы изменить ширину. Двойной клик — вернуть по умолчанию"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
      onDoubleClick={() => set(SIDEBAR_DEFAULT, true)}
      onKeyDown={onKeyDown}
    />
  );
}
