// The state of a settings dialog's search: the query, its results, the index loaded on the first
// query (once, again only when the user asks after a failure), the active option and open groups.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import type { SettingsNavGroup } from '../frame/navigation';
import { buildIndex, searchSettings, type Hit, type SearchResult } from './engine';
import { ELSEWHERE, ELSEWHERE_TITLE, type SearchRecord } from './records';
import { groupHits, HITS_BEFORE_MORE, resultTexts, type HitGroup, type IndexState, type ResultTexts } from './resultTexts';

export const DEFAULT_EXAMPLES = ['микрофон', 'тема', 'пароль'] as const;

export interface SearchSetup {
  groups: readonly SettingsNavGroup[];
  загрузитьУказатель?: () => Promise<readonly SearchRecord[]>;
  примерыПоиска?: readonly string[];
  можноЗакрыть?: () => boolean;
}

/** One row of the results: a hit, or the "more" row of a group. */
export type ResultRow = { вид: 'hit'; hit: Hit } | { вид: 'ещё'; группа: HitGroup };

export interface SettingsSearch {
  запрос: string;
  type(text: string): void;
  open: boolean;
  открыть(open: boolean): void;
  result: SearchResult;
  группы: HitGroup[];
  строки: ResultRow[];
  active: number;
  move(delta: number): void;
  expand(раздел: string): void;
  expanded: ReadonlySet<string>;
  указатель: IndexState;
  повторить(): void;
  texts: ResultTexts | null;
  titles: Readonly<Record<string, string>>;
  поиск: boolean;
}

/** The records searched: each rail page, then that page's own index records; the places outside the window last. */
export function searchedRecords(groups: readonly SettingsNavGroup[], index: readonly SearchRecord[]): SearchRecord[] {
  const out: SearchRecord[] = [];
  for (const item of groups.flatMap((group) => group.items)) {
    const page = index.find((record) => record.раздел === item.id && record.вид === 'раздел');
    out.push({ раздел: item.id, подпись: item.label, вид: 'раздел', номер: 0, ...(page?.описание ? { описание: page.описание } : {}), ...(item.hints?.length ? { искать: [...item.hints] } : {}) });
    for (const record of index) if (record.раздел === item.id && record.вид !== 'раздел') out.push(record);
  }
  return [...out, ...index.filter((record) => record.раздел === ELSEWHERE)];
}

export function useSettingsSearch(setup: SearchSetup): SettingsSearch {
  const [запрос, setQuery] = useState('');
  const deferred = useDeferredValue(запрос);
  const [open, открыть] = useState(false);
  const [active, setActive] = useState(-1);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [указатель, setIndexState] = useState<IndexState>('нет');
  const [records, setRecords] = useState<readonly SearchRecord[]>([]);
  const alive = useRef(true);
  const loading = useRef(false);
  const latest = useRef(setup);
  useEffect(() => {
    latest.current = setup;
  });
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(() => {
    const loader = latest.current.загрузитьУказатель;
    if (!loader || loading.current) return;
    loading.current = true;
    setIndexState('грузим');
    loader().then(
      (found) => {
        loading.current = false;
        if (!alive.current) return;
        setRecords(found);
        setIndexState('есть');
      },
      () => {
        loading.current = false;
        if (alive.current) setIndexState('отказ');
      },
    );
  }, []);

  const type = useCallback(
    (text: string) => {
      if (text.trim() !== '' && latest.current.можноЗакрыть && !latest.current.можноЗакрыть()) return;
      setQuery(text);
      setActive(-1);
      setExpanded(new Set());
      открыть(text.trim() !== '');
      if (text.trim() !== '' && указатель === 'нет') load();
    },
    [указатель, load],
  );

  const titles = useMemo(() => ({ ...Object.fromEntries(setup.groups.flatMap((group) => group.items).map((item) => [item.id, item.label])), [ELSEWHERE]: ELSEWHERE_TITLE }), [setup.groups]);
  const index = useMemo(() => buildIndex(searchedRecords(setup.groups, records), titles), [setup.groups, records, titles]);
  const result = useMemo(() => searchSettings(index, deferred), [index, deferred]);
  const группы = useMemo(() => groupHits(result.найдено, titles), [result, titles]);
  const строки = useMemo(
    () =>
      группы.flatMap((группа): ResultRow[] => {
        const shown = expanded.has(группа.раздел) ? группа.hits : группа.hits.slice(0, HITS_BEFORE_MORE);
        const rows: ResultRow[] = shown.map((hit) => ({ вид: 'hit', hit }));
        return shown.length < группа.hits.length ? [...rows, { вид: 'ещё', группа }] : rows;
      }),
    [группы, expanded],
  );
  const поиск = deferred.trim() !== '';
  const texts = поиск
    ? resultTexts({ запрос: deferred.trim(), найдено: result.найдено.length, pages: группы.length, раскладка: result.раскладка, может: result.может, указатель, examples: setup.примерыПоиска ?? DEFAULT_EXAMPLES })
    : null;

  return {
    запрос,
    type,
    open,
    открыть: (open: boolean) => {
      открыть(open);
      setActive(-1);
    },
    result,
    группы,
    строки,
    active,
    move: (delta: number) => setActive((at) => (строки.length === 0 ? -1 : at < 0 ? (delta > 0 ? 0 : строки.length - 1) : (at + delta + строки.length) % строки.length)),
    expand: (раздел: string) => setExpanded((open) => new Set([...open, раздел])),
    expanded,
    указатель,
    повторить: load,
    texts,
    titles,
    поиск,
  };
}
