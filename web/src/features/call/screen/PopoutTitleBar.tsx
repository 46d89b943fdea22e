// The shell's pop-out window draws no title bar of its own: the stage draws one, which moves the
// window on a press, maximises it on a double press, and minimises, maximises or closes it from its
// buttons, each usable only once the window has told its state.
import { CornersIn, CornersOut, Minus, X } from '@phosphor-icons/react';
import type { PointerEvent } from 'react';
import type { ViewerAction } from './popout';
import type { ViewerWindowState } from './viewerWindowState';

const ICON = '/favicon-64.png';

interface Props {
  sharer: string;
  chrome: ViewerWindowState | null;
  onControl(action: ViewerAction): void;
  onClose(): void;
}

export function PopoutTitleBar({ sharer, chrome, onControl, onClose }: Props) {
  const usable = chrome?.supported === true;
  const maximized = chrome?.maximized === true;
  const press = (event: PointerEvent<HTMLDivElement>) => {
    if (!usable || event.button !== 0 || event.detail > 1 || (event.target as HTMLElement).closest('button')) return;
    onControl('start_dragging');
  };
  return (
    <div className="ss-titlebar" onPointerDown={press} onDoubleClick={(event) => usable && !(event.target as HTMLElement).closest('button') && onControl('toggle_maximize')}>
      <img className="ss-titlebar-icon" src={ICON} alt="" width={16} height={16} />
      <span className="ss-titlebar-title">{`QUORIN · Демонстрация — ${sharer}`}</span>
      <span className="ss-titlebar-buttons" role="group" aria-label="Управление окном демонстрации">
        <button type="button" data-window-action="minimize" aria-label="Свернуть окно демонстрации" data-tip="Свернуть" disabled={!usable} onClick={() => onControl('minimize')}>
          <Minus size={14} />
        </button>
        <button
          type="button"
          data-window-action="maximize"
          aria-label={maximized ? 'Восстановить окно демонстрации' : 'Развернуть окно демонстрации'}
          data-tip={maximized ? 'Восстановить' : 'Развернуть'}
          disabled={!usable}
          onClick={() => onControl('toggle_maximize')}
        >
          {maximized ? <CornersIn size={14} /> : <CornersOut size={14} />}
        </button>
        <button type="button" data-window-action="close" className="ss-titlebar-close" aria-label="Закрыть окно демонстрации и вернуть показ" data-tip="Закрыть окно" disabled={!usable} onClick={onClose}>
          <X size={14} />
        </button>
      </span>
    </div>
  );
}
