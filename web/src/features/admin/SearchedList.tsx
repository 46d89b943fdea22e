// A list found by typed text: the search field, the newest text's answer, and the states of a list
// that never loaded or whose later search failed.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ListSkeleton } from '../../kit/Loaders';
import { latestSearch, type LatestSearch } from './latestSearch';
import { FailureNote, StaleBanner } from './ListStates';

export type Found<T> = { value: T } | { error: string };

export function useSearchedList<T>(delayMs: number, run: (text: string) => Promise<Found<T>>, emptyAtOnce = false) {
  const [text, setText] = useState('');
  const [shown, setShown] = useState<{ text: string; value: T } | null>(null);
  const [error, setError] = useState<{ text: string; reason: string } | null>(null);
  const search = useRef<LatestSearch | null>(null);
  const runner = useRef(run);
  useEffect(() => {
    const made = latestSearch(delayMs, (asked) => runner.current(asked), (asked, answer: Found<T>) => {
      if ('error' in answer) return setError({ text: asked, reason: answer.error });
      setError(null);
      setShown({ text: asked, value: answer.value });
    });
    search.current = made;
    made.now();
    return () => made.stop();
  }, [delayMs]);
  const refresh = () => search.current?.now();
  const type = (next: string) => {
    setText(next);
    search.current?.type(next.trim());
    if (emptyAtOnce && next.trim() === '') refresh();
  };
  return { text, type, shown, setShown, error, refresh };
}

interface StatesProps<T> {
  list: ReturnType<typeof useSearchedList<T>>;
  placeholder: string;
  skeleton: string;
  failure: string;
  children: (value: T, text: string) => ReactNode;
  filters?: ReactNode;
}

export function SearchedList<T>({ list, placeholder, skeleton, failure, children, filters }: StatesProps<T>) {
  const { shown, error } = list;
  return (
    <>
      <input className="admin-search" type="search" value={list.text} placeholder={placeholder} aria-label={placeholder} onChange={(event) => list.type(event.target.value)} />
      {filters}
      {shown === null ? (
        error ? (
          <FailureNote text={failure} reason={error.reason} onRetry={list.refresh} />
        ) : (
          <ListSkeleton rows={6} label={skeleton} />
        )
      ) : (
        <>
          {error ? <StaleBanner text={`${error.text === shown.text ? 'Список мог устареть — обновить не вышло.' : 'Поиск не выполнился — ниже прежний список.'} ${error.reason}`} onRetry={list.refresh} /> : null}
          {children(shown.value, shown.text)}
        </>
      )}
    </>
  );
}
