// The connection status in the title bar (or the phone's top bar): silent while the link is up.
import { ArrowClockwise, CheckCircle, WifiSlash } from '@phosphor-icons/react';
import { useEffect, useState, useSyncExternalStore } from 'react';
import { gatewayStatus, retryGatewayNow, subscribeGatewayStatus } from '../../services/gateway/gatewayStatus';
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

export function ConnectionIsland() {
  const { stage } = useConnectionStage();
  const status = useSyncExternalStore(subscribeGatewayStatus, gatewayStatus);
  const now = useSecondTick(stage !== 'тихо');
  const view = islandView(stage, status, typeof navigator === 'undefined' || navigator.onLine, now);
  return (
    <div className="connection-island" data-stage={stage}>
      <span className="sr-only" role="status" aria-live="polite">
        {view?.announce ?? ''}
      </span>
      {view ? (
        <span className="island-pill" data-back={stage === 'снова' ? '' : undefined}>
          {stage === 'снова' ? <CheckCircle size={16} weight="fill" aria-hidden="true" /> : <WifiSlash size={16} aria-hidden="true" />}
          <span className="island-title">{view.title}</span>
          {view.second ? <span className="island-second">{view.second}</span> : null}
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
    </div>
  );
}
