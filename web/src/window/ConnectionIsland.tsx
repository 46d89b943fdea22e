// The connection status in the title bar (or the phone's top bar): silent while the link is up. A
// lost link's pill opens its details.
import { ArrowClockwise, CheckCircle, WifiSlash } from '@phosphor-icons/react';
import { useCallback, useEffect, useState, useSyncExternalStore, type MouseEvent } from 'react';
import type { Rect } from '../kit/placement';
import { gatewayStatus, retryGatewayNow, subscribeGatewayStatus } from '../services/gateway/gatewayStatus';
import { ConnectionDetails } from './ConnectionDetails';
import { islandView } from './connectionIsland';
import { useConnectionStage } from './useConnectionStage';

function useSecondTick(active: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [active]);
  return now;
}

function IslandText({ title, second }: { title: string; second: string | null }) {
  return (
    <>
      <span className="island-title">{title}</span>
      {second ? <span className="island-second">{second}</span> : null}
    </>
  );
}

export function ConnectionIsland() {
  const { stage, since } = useConnectionStage();
  const status = useSyncExternalStore(subscribeGatewayStatus, gatewayStatus);
  const now = useSecondTick(stage !== 'тихо');
  const online = typeof navigator === 'undefined' || navigator.onLine;
  const view = islandView(stage, status, online, now);
  // Details belong to the lost link they were opened for; the next one starts with them closed.
  const [details, setDetails] = useState<{ anchor: Rect; trigger: HTMLElement; since: number | null } | null>(null);
  const closeDetails = useCallback(() => setDetails(null), []);
  const detailsShown = details !== null && details.since === since && view?.details === true;
  const toggleDetails = (event: MouseEvent<HTMLButtonElement>) => {
    const trigger = event.currentTarget;
    const box = trigger.getBoundingClientRect();
    setDetails(detailsShown ? null : { anchor: { left: box.left, top: box.top, width: box.width, height: box.height }, trigger, since });
  };
  return (
    <div className="connection-island" data-stage={stage}>
      <span className="sr-only" role="status" aria-live="polite">
        {view?.announce ?? ''}
      </span>
      {view ? (
        <span className="island-pill" data-back={stage === 'снова' ? '' : undefined}>
          {stage === 'снова' ? <CheckCircle size={16} weight="fill" aria-hidden="true" /> : <WifiSlash size={16} aria-hidden="true" />}
          {view.details ? (
            <button type="button" className="island-open" aria-haspopup="dialog" aria-expanded={detailsShown} aria-label={`${view.title}: подробнее`} onClick={toggleDetails}>
              <IslandText title={view.title} second={view.second} />
            </button>
          ) : (
            <IslandText title={view.title} second={view.second} />
          )}
          {view.retry ? (
            <button
              type="button"
              className="icon-button small"
              aria-label="Повторить подключение"
              data-tip="Повторить подключение"
              disabled={status.подключаемся}
              onClick={() => {
                if (!gatewayStatus().подключаемся) retryGatewayNow();
              }}
            >
              <ArrowClockwise size={14} />
            </button>
          ) : null}
        </span>
      ) : null}
      {detailsShown ? <ConnectionDetails status={status} online={online} since={since} now={now} anchor={details.anchor} trigger={details.trigger} onClose={closeDetails} /> : null}
    </div>
  );
}
