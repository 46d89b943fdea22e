// The details of a lost link: a popover under the connection island on the desktop, a sheet on a
// phone. It says how long the link has been gone, what comes next and what to check.
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { Modal } from '../kit/Modal';
import { pushLayer } from '../kit/layers';
import { useNarrow } from '../kit/narrow';
import type { Rect } from '../kit/placement';
import { gatewayStatus, retryGatewayNow, type GatewayStatus } from '../services/gateway/gatewayStatus';
import { connectionDetails } from './connectionDetails';
import './connectionDetails.css';

interface Props {
  status: GatewayStatus;
  online: boolean;
  since: number | null;
  now: number;
  anchor: Rect;
  trigger: HTMLElement | null;
  onClose: () => void;
}

const GAP = 8;
const WIDTH = 320;

const retry = () => {
  if (!gatewayStatus().подключаемся) retryGatewayNow();
};

function Facts({ gone, next, advice }: { gone: string; next: string; advice: string }) {
  return (
    <>
      <dl className="connection-facts">
        <dt>Без связи</dt>
        <dd>{gone}</dd>
        <dt>Дальше</dt>
        <dd>{next}</dd>
      </dl>
      <p className="connection-advice">{advice}</p>
    </>
  );
}

export function ConnectionDetails({ status, online, since, now, anchor, trigger, onClose }: Props) {
  const narrow = useNarrow();
  const box = useRef<HTMLDivElement>(null);
  const view = connectionDetails(status, online, since, now);
  useEffect(() => {
    if (narrow) return;
    const release = pushLayer(() => {
      onClose();
      trigger?.focus();
    });
    const outside = (event: MouseEvent) => {
      const target = event.target as Node;
      if (!box.current?.contains(target) && !trigger?.contains(target)) onClose();
    };
    document.addEventListener('mousedown', outside, true);
    box.current?.querySelector<HTMLElement>('button')?.focus();
    return () => {
      release();
      document.removeEventListener('mousedown', outside, true);
    };
  }, [narrow, onClose, trigger]);
  const buttons = (
    <>
      <button type="button" className="button" onClick={onClose}>
        Закрыть
      </button>
      <button type="button" className="button primary" disabled={status.подключаемся} onClick={retry}>
        {view.retryLabel}
      </button>
    </>
  );
  if (narrow) {
    return (
      <Modal title={view.title} onClose={onClose} footer={buttons} className="connection-sheet" вернутьФокус={trigger}>
        <Facts {...view} />
      </Modal>
    );
  }
  const left = Math.max(GAP, Math.min(anchor.left + anchor.width / 2 - WIDTH / 2, window.innerWidth - WIDTH - GAP));
  // Outside the title bar, whose presses drag the desktop window.
  return createPortal(
    <div ref={box} className="connection-details" role="dialog" aria-label={view.title} data-popover-layer="true" style={{ left, top: anchor.top + anchor.height + GAP, width: WIDTH }}>
      <h3>{view.title}</h3>
      <Facts {...view} />
      <div className="connection-details-foot">{buttons}</div>
    </div>,
    document.body,
  );
}
