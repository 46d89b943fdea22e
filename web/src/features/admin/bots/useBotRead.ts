// A read of the bot desk keyed by its path: a new path or a refresh aborts the request before it,
// a refresh keeps the path's last answer on screen while it runs, and a failure keeps the
// platform's own words.
import { useCallback, useEffect, useState } from 'react';
import type { z } from 'zod';
import { BotPortalError, botErrorText, botPortalData } from '../../chat';

export interface BotRead<T> {
  data: T | null;
  error: string | null;
  busy: boolean;
  refresh: () => void;
}

export function useBotRead<S extends z.ZodType>(path: string, schema: S): BotRead<z.infer<S>> {
  const [round, setRound] = useState(0);
  const [state, setState] = useState<{ key: string; path: string; data: z.infer<S> | null; error: string | null }>({ key: '', path: '', data: null, error: null });
  const key = `${path}#${round}`;
  useEffect(() => {
    const abort = new AbortController();
    botPortalData(schema, path, 'GET', undefined, abort.signal).then(
      (data) => setState({ key, path, data, error: null }),
      (error: unknown) => {
        if (!abort.signal.aborted) setState({ key, path, data: null, error: error instanceof BotPortalError ? error.text : botErrorText('bot_invalid_response') });
      },
    );
    return () => abort.abort();
  }, [path, schema, key]);
  const refresh = useCallback(() => setRound((n) => n + 1), []);
  const current = state.key === key;
  return { data: current || state.path === path ? state.data : null, error: current ? state.error : null, busy: !current, refresh };
}
