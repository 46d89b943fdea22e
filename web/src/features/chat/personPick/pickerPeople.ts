// The service's lists of people a picker may offer: the candidates, cached briefly, and the server
// search that runs when nobody known matches a query of three letters or more.
import { useEffect, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { useCachedRead } from '../../../services/cache/readCache';
import { readPickerCandidates, type PickerCandidate } from '../../../shared/wire/peoplePickerResponses';

const CANDIDATES_MS = 20_000;
const SEARCH_WAIT_MS = 250;

async function readList(path: string, signal?: AbortSignal): Promise<PickerCandidate[] | null> {
  const outcome = await запрос(path, signal ? { signal } : undefined);
  if (!outcome.ok) return null;
  return readPickerCandidates(await outcome.json().catch(() => null));
}

export function useCandidates() {
  const read = useCachedRead('dm-candidates', CANDIDATES_MS, () => readList('/api/dms/candidates'));
  const state: 'loading' | 'failed' | 'ready' = read.данные ? 'ready' : read.едет ? 'loading' : read.сломалось ? 'failed' : 'loading';
  return { list: read.данные, state, retry: read.повторить };
}

export type SearchState = { state: 'idle' } | { state: 'running'; query: string } | { state: 'failed'; query: string } | { state: 'done'; query: string; people: PickerCandidate[] };

/** Searches for `query` after a pause unless `wanted` is false; a newer query cancels the older one. */
export function useServerSearch(query: string, wanted: boolean): { search: SearchState; retry: () => void } {
  const [answer, setAnswer] = useState<{ query: string; round: number; search: SearchState } | null>(null);
  const [round, setRound] = useState(0);
  useEffect(() => {
    if (!wanted) return;
    const abort = new AbortController();
    const timer = setTimeout(() => {
      void readList(`/api/dms/search?q=${encodeURIComponent(query)}`, abort.signal).then((people) => {
        if (abort.signal.aborted) return;
        setAnswer({ query, round, search: people ? { state: 'done', query, people } : { state: 'failed', query } });
      });
    }, SEARCH_WAIT_MS);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [query, wanted, round]);
  const search: SearchState = !wanted ? { state: 'idle' } : answer && answer.query === query && answer.round === round ? answer.search : { state: 'running', query };
  return { search, retry: () => setRound((n) => n + 1) };
}
