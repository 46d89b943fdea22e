// One camera shown whole: the wheel zooms around the pointer, dragging pans while zoomed, a double
// click resets the zoom or leaves, and the close button or Escape leave the focus.
import { X } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { pushLayer } from '../../kit/layers';
import { AT_REST, dragZoom, wheelZoom } from './camZoom';
import { CameraStalledChip, TileVideo } from './tileParts';

export interface CameraFocusViewProps {
  поток: MediaStream;
  зеркало: boolean;
  подпись: string;
  кто: string;
  знак?: ReactNode;
  тег?: ReactNode;
  onВыход: () => void;
}

export function CameraFocusView({ поток, зеркало, подпись, кто, знак, тег, onВыход }: CameraFocusViewProps) {
  const [zoom, setZoom] = useState(AT_REST);
  const frame = useRef<HTMLDivElement>(null);
  const drag = useRef<{ x: number; y: number } | null>(null);
  const leave = useRef(onВыход);
  useEffect(() => {
    leave.current = onВыход;
  });
  useEffect(() => pushLayer(() => leave.current(), { приПереходе: 'оставить' }), []);
  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    // A wheel listener that may cancel the page's scroll.
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = element.getBoundingClientRect();
      setZoom((current) => wheelZoom(current, (event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height, event.deltaY < 0));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, []);
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const from = drag.current;
    if (!from) return;
    const box = event.currentTarget.getBoundingClientRect();
    drag.current = { x: event.clientX, y: event.clientY };
    setZoom((current) => dragZoom(current, (event.clientX - from.x) / box.width, (event.clientY - from.y) / box.height));
  };
  const zoomed = zoom.scale > 1;
  return (
    <div
      ref={frame}
      className="call-focus"
      data-zoomed={zoomed ? '' : undefined}
      data-identity={кто}
      onPointerDown={(event) => {
        if (!zoomed) return;
        drag.current = { x: event.clientX, y: event.clientY };
        event.currentTarget.setPointerCapture?.(event.pointerId);
      }}
      onPointerMove={onPointerMove}
      onPointerUp={() => (drag.current = null)}
      onPointerCancel={() => (drag.current = null)}
      onDoubleClick={() => (zoomed ? setZoom(AT_REST) : onВыход())}
    >
      <TileVideo stream={поток} mirror={зеркало} fit="contain" zoom={zoom} label={подпись} />
      <CameraStalledChip identity={кто} подпись={подпись} />
      <span className="call-focus-foot">
        <span className="call-tile-label">{подпись}</span>
        {знак}
        {тег}
        {zoomed ? <span className="call-focus-zoom">{`${zoom.scale.toFixed(1)}×`}</span> : null}
      </span>
      <button type="button" className="icon-btn call-focus-close" aria-label="Выйти из полноэкранного кадра" data-tip="Выйти из полноэкранного кадра" onClick={onВыход} onDoubleClick={(event) => event.stopPropagation()}>
        <X size={18} />
      </button>
    </div>
  );
}

/** The focused camera among the visible ones; it clears itself when its camera leaves the list. */
export function useCameraFocus(visible: readonly string[]): { фокус: string | null; переключить(id: string): void; выйти(): void } {
  const [фокус, setFocus] = useState<string | null>(null);
  const current = фокус !== null && visible.includes(фокус) ? фокус : null;
  if (current !== фокус) setFocus(current);
  const переключить = useCallback((id: string) => setFocus((value) => (value === id ? null : id)), []);
  const выйти = useCallback(() => setFocus(null), []);
  return { фокус: current, переключить, выйти };
}
