// The reports of one status, their next pages and the decision on one of them, outside React:
// an answer for a status no longer chosen is dropped, one decision runs at a time.
import { createStore } from 'zustand';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { reportPageSchema, type Report } from '../consoleWire';
import { BAD_DATA_TEXT } from '../useConsoleRead';
import { fullReportPage } from './reportRules';

export type Decision = 'delete' | 'resolve' | 'dismiss';

interface ReportListState {
  status: Report['status'];
  shown: { status: Report['status']; rows: Report[]; more: boolean } | null;
  error: string | null;
  more: 'idle' | 'loading' | 'failed';
  busy: boolean;
  decisionError: string | null;
}

interface Seams {
  read: (url: string) => Promise<RequestOutcome>;
  post: (url: string, body: Record<string, unknown>) => Promise<RequestOutcome>;
  decided: () => void;
}

export function createReportList({ read, post, decided }: Seams) {
  const store = createStore<ReportListState>(() => ({ status: 'pending', shown: null, error: null, more: 'idle', busy: false, decisionError: null }));
  let number = 0;
  const page = async (url: string) => {
    const outcome = await read(url);
    if (!outcome.ok) return { error: текстНеЗагрузилось(outcome) };
    const parsed = reportPageSchema.safeParse(await outcome.json());
    return parsed.success ? { rows: parsed.data.items } : { error: BAD_DATA_TEXT };
  };

  const load = async (status: Report['status'] = store.getState().status) => {
    const mine = ++number;
    store.setState({ status });
    const answer = await page(`/api/admin/reports?status=${status}`);
    if (mine !== number) return;
    if ('error' in answer) return store.setState({ error: answer.error ?? null });
    store.setState({ error: null, more: 'idle', shown: { status, rows: answer.rows, more: fullReportPage(answer.rows.length) } });
  };

  const loadMore = async () => {
    const { shown, more } = store.getState();
    if (!shown || more === 'loading' || !shown.more) return;
    const mine = number;
    store.setState({ more: 'loading' });
    const answer = await page(`/api/admin/reports?status=${shown.status}&after=${encodeURIComponent(shown.rows.at(-1)?.id ?? '')}`);
    if (mine !== number) return;
    if ('error' in answer) return store.setState({ more: 'failed' });
    const known = new Set(shown.rows.map((row) => row.id));
    store.setState({ more: 'idle', shown: { ...shown, rows: [...shown.rows, ...answer.rows.filter((row) => !known.has(row.id))], more: fullReportPage(answer.rows.length) } });
  };

  const decide = async (report: Report, action: Decision) => {
    if (store.getState().busy) return;
    store.setState({ busy: true });
    const outcome = await post(`/api/admin/reports/${encodeURIComponent(report.id)}/resolve`, { action });
    store.setState({ busy: false });
    // A report someone else decided already is gone: it leaves the list all the same.
    if (!outcome.ok && !(outcome.status === 404 && outcome.отказ?.error === 'gone')) return store.setState({ decisionError: 'Жалобу не удалось обработать. Обновите список и повторите.' });
    decided();
    const { shown } = store.getState();
    if (!shown) return store.setState({ decisionError: null });
    const rows = shown.rows.filter((row) => row.id !== report.id);
    store.setState({ decisionError: null, shown: { ...shown, rows } });
    if (rows.length === 0 && shown.more) void load(shown.status);
  };

  return { store, load, loadMore, decide, retire: () => void (number += 1) };
}
