// The servers' channels a message or a profile can go to, kept a minute. A refusal says why and
// holds "Повторить" back for as long as the service asked to wait.
import { useEffect, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { cachedRead, forgetCached } from '../../../services/cache/readCache';
import { ждатьМс, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { readForwardTargets, type ForwardTargets } from './forwardTargets';

const CACHE_KEY = 'forward-targets';
const CACHE_MS = 60_000;
const UNREADABLE = 'Не удалось получить список каналов. Повторите загрузку.';

export type TargetsLoad = { state: 'loading' } | { state: 'failed'; text: string; retryAt: number } | { state: 'ready'; targets: ForwardTargets };

export function useForwardTargets(): { load: TargetsLoad; retry: () => void } {
  const [attempt, setAttempt] = useState(0);
  const [load, setLoad] = useState<TargetsLoad>({ state: 'loading' });
  useEffect(() => {
    let live = true;
    let failure: { text: string; retryAt: number } | null = null;
    void cachedRead(CACHE_KEY, CACHE_MS, async () => {
      const outcome = await запрос('/api/me/forward-targets?v=2');
      if (!outcome.ok) {
        const wait = Math.max(outcome.ждатьМс, ждатьМс(outcome.отказ));
        failure = { text: текстНеЗагрузилось(outcome), retryAt: wait > 0 ? Date.now() + wait : 0 };
        return null;
      }
      const targets = readForwardTargets(await outcome.json());
      if (!targets) failure = { text: UNREADABLE, retryAt: 0 };
      return targets;
    }).then((targets) => {
      if (!live) return;
      if (targets) setLoad({ state: 'ready', targets });
      else setLoad({ state: 'failed', ...(failure ?? { text: UNREADABLE, retryAt: 0 }) });
    });
    return () => {
      live = false;
    };
  }, [attempt]);
  const retry = () => {
    forgetCached(CACHE_KEY);
    setLoad({ state: 'loading' });
    setAttempt((n) => n + 1);
  };
  return { load, retry };
}

/** Whether "Повторить" may be pressed yet: not before the wait the service asked for. */
export function useRetryOpen(load: TargetsLoad): boolean {
  const retryAt = load.state === 'failed' ? load.retryAt : 0;
  const [passed, setPassed] = useState(0);
  useEffect(() => {
    if (retryAt === 0) return;
    const timer = setTimeout(() => setPassed(retryAt), Math.max(0, retryAt - Date.now()));
    return () => clearTimeout(timer);
  }, [retryAt]);
  return retryAt === 0 || passed === retryAt;
}
