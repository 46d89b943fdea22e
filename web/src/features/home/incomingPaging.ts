// Loading older incoming requests from the pending list: what one page's result does to the button
// (its text, whether it loads by itself again, how long a rate limit holds it back).
import type { IncomingPage } from '../../store';

export type Paging = { kind: 'idle' } | { kind: 'loading' } | { kind: 'error'; text: string; until: number };

export function afterPage(result: IncomingPage, now: number): { paging: Paging; said: string | null } {
  if (result.kind === 'loaded') return { paging: { kind: 'idle' }, said: `Загружено ещё ${result.added}` };
  if (result.kind === 'busy') return { paging: { kind: 'error', text: 'Предыдущее чтение ещё завершается', until: now }, said: null };
  if (result.kind === 'refused') {
    const wait = result.outcome.status === 429 ? result.outcome.ждатьМс : 0;
    return { paging: { kind: 'error', text: 'Заявки не загрузились', until: now + Math.max(0, wait) }, said: null };
  }
  if (result.kind === 'stale') return { paging: { kind: 'error', text: 'Заявки не загрузились', until: now }, said: null };
  return { paging: { kind: 'error', text: 'Часть заявок не загрузилась', until: now }, said: null };
}

export function pagingLabel(paging: Paging, left: number): string {
  if (paging.kind === 'loading') return 'Загружаю…';
  if (paging.kind === 'error') return `${paging.text}. Повторить — ${left}`;
  return `Показать ещё — ${left}`;
}
