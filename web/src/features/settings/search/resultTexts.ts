// What the results say: the status line, its note, the retry and suggestion offers, the spoken line.
import { склонение } from '../../../shared/text';
import type { Hit } from './engine';

export type IndexState = 'нет' | 'грузим' | 'есть' | 'отказ';

export interface ResultsView {
  запрос: string;
  найдено: number;
  pages: number;
  раскладка?: string;
  может?: string;
  указатель: IndexState;
  examples: readonly string[];
}

export interface ResultTexts {
  статус: string;
  explanation?: string;
  повторить: boolean;
  искать?: string;
  spoken: string;
}

const quoted = (words: readonly string[]) => {
  const parts = words.map((word) => `«${word}»`);
  return parts.length > 1 ? `${parts.slice(0, -1).join(', ')} или ${parts.at(-1)}` : (parts[0] ?? '');
};

export function resultTexts(view: ResultsView): ResultTexts {
  const q = view.запрос;
  if (view.найдено > 0) {
    const swapped = view.раскладка ? ` · показано по «${view.раскладка}» — запрос в другой раскладке` : '';
    const статус = `Найдено ${view.найдено} ${склонение(view.найдено, ['совпадение', 'совпадения', 'совпадений'])} на ${view.pages} ${склонение(view.pages, ['странице', 'страницах', 'страницах'])}${swapped}`;
    if (view.указатель === 'грузим') return { статус, explanation: 'Показаны страницы — ищем и по отдельным настройкам…', повторить: false, spoken: статус };
    if (view.указатель === 'отказ') return { статус, explanation: 'Поиск по отдельным настройкам не загрузился — показаны только страницы.', повторить: true, spoken: статус };
    return { статус, повторить: false, spoken: статус };
  }
  if (view.указатель === 'грузим' || view.указатель === 'нет') {
    return { статус: 'Ищем по всем настройкам…', explanation: 'Названия страниц уже проверены — совпадений в них нет.', повторить: false, spoken: `Ищем «${q}» по всем настройкам…` };
  }
  const статус = `Ничего не нашлось по «${q}»`;
  if (view.указатель === 'отказ') {
    return { статус, explanation: 'Проверены только названия страниц: поиск по отдельным настройкам не загрузился.', повторить: true, spoken: `Среди названий страниц «${q}» нет, а поиск по отдельным настройкам не загрузился` };
  }
  const explanation = `Проверьте опечатку или попробуйте другое слово — например, ${quoted(view.examples)}.`;
  if (view.может) return { статус, explanation, повторить: false, искать: view.может, spoken: `Ничего не нашлось по «${q}». Может быть, «${view.может}»?` };
  return { статус, explanation, повторить: false, spoken: статус };
}

export interface HitGroup {
  раздел: string;
  страница: string;
  hits: Hit[];
}

/** Hits by page, pages in the order of their best hit. */
export function groupHits(hits: readonly Hit[], titles: Readonly<Record<string, string>>): HitGroup[] {
  const groups = new Map<string, HitGroup>();
  for (const hit of hits) {
    const раздел = hit.запись.раздел;
    let group = groups.get(раздел);
    if (!group) groups.set(раздел, (group = { раздел, страница: titles[раздел] ?? раздел, hits: [] }));
    group.hits.push(hit);
  }
  return [...groups.values()];
}

export const HITS_BEFORE_MORE = 5;
export const moreText = (group: HitGroup) => `Ещё ${group.hits.length - HITS_BEFORE_MORE} на странице «${group.страница}»`;

/** What a rail row reads during a search. */
export function railCountText(count: number, loaded: boolean): string | null {
  if (count > 0) return `, найдено: ${count} ${склонение(count, ['совпадение', 'совпадения', 'совпадений'])}`;
  return loaded ? ', ничего не найдено' : null;
}

/** The notice of a jump whose place is not on the page now. */
export function missingText(record: { подпись: string; когда?: string; условно?: true }): string {
  const tail = record.когда ? ` — оно появляется, когда ${record.когда}.` : record.условно ? ' — оно появляется не всегда.' : ' — возможно, страница ещё не загрузила его.';
  return `Места «${record.подпись}» сейчас на странице нет${tail}`;
}
