// The sessions list of the page: one read at a time, answers of an older read or of an ended
// session dropped, and the state the page's sign-outs change.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { SessionRow } from '../../../../shared/wire/account';
import { accountRefusalText } from '../account/accountRefusalText';
import { readSessions } from '../account/accountRequests';

export function useSessionList(owner: () => boolean, gone: boolean) {
  const [rows, setRows] = useState<SessionRow[] | null>(null);
  const [more, setMore] = useState(false);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [stale, setStale] = useState(false);
  const generation = useRef(0);
  const controller = useRef<AbortController | null>(null);

  // The list's read; loading is already marked by whoever started it.
  const fetchList = useCallback(
    () =>
      (async () => {
      generation.current += 1;
      const mine = generation.current;
      controller.current?.abort();
      const abort = new AbortController();
      controller.current = abort;
      const result = await readSessions(abort.signal);
      if (mine !== generation.current || !owner()) return;
      controller.current = null;
      setLoading(false);
      if (!result.ok) return setError(accountRefusalText(result.fail));
      setRows(result.data.sessions);
      setMore(result.data.ещё === true);
      setError(null);
      setStale(false);
      })(),
    [owner],
  );

  const load = (afterRevoke = false) => {
    if (controller.current && !afterRevoke) return;
    setLoading(true);
    void fetchList();
  };

  useEffect(() => {
    void fetchList();
    return () => {
      generation.current += 1;
      controller.current?.abort();
      controller.current = null;
    };
  }, [fetchList]);

  // A session that ended takes its running requests with it.
  useEffect(() => {
    if (!gone) return;
    generation.current += 1;
    controller.current?.abort();
  }, [gone]);

  return { rows, more, loading, error, stale, setRows, setMore, setError, setStale, load };
}
