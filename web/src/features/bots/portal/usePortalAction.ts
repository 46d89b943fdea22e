// One page's actions, one at a time: busy while it runs, its failure as the page's error line, an
// uncertain failure locking the page's changes, and nothing applied once the page is gone.
import { useCallback, useEffect, useRef, useState } from 'react';
import { notice } from '../../../kit/notice';
import { BotPortalError, botErrorText } from '../../chat';

export type PortalAction = (signal: AbortSignal, isCurrent: () => boolean) => Promise<string | void>;

export function usePortalAction() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [uncertain, setUncertain] = useState(false);
  const running = useRef(false);
  const controllers = useRef(new Set<AbortController>());
  useEffect(() => {
    const open = controllers.current;
    return () => {
      for (const controller of open) controller.abort();
    };
  }, []);
  const run = useCallback((action: PortalAction): boolean => {
    if (running.current) return false;
    running.current = true;
    const controller = new AbortController();
    controllers.current.add(controller);
    const isCurrent = () => !controller.signal.aborted;
    setBusy(true);
    setError(null);
    void action(controller.signal, isCurrent)
      .then((text) => {
        if (isCurrent() && text) notice(text, 'портал разработчика', 'успех');
      })
      .catch((failure: unknown) => {
        if (!isCurrent()) return;
        setError(failure instanceof BotPortalError ? failure.message : botErrorText('bot_invalid_response'));
        if (failure instanceof BotPortalError && failure.uncertain) setUncertain(true);
      })
      .finally(() => {
        controllers.current.delete(controller);
        running.current = false;
        if (isCurrent()) setBusy(false);
      });
    return true;
  }, []);
  return { busy, error, uncertain, setError, run };
}
