// The reports of one status, their next pages and the decision on one of them, outside React:
// an answer for a status no longer chosen is dropped, one decision runs at a time.
import { createStore } from 'zustand';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { reportPageSchema, type Report } from '../consoleWire';
import { createPagedQueue } from '../pagedQueue';
import { fullReportPage } from './reportRules';

export type Decision = 'delete' | 'resolve' | 'dismiss';

interface Seams {
  read: (url: string) => Promise<RequestOutcome>;
  post: (url: string, body: Record<string, unknown>) => Promise<RequestOutcome>;
  decided: () => void;
}

export function createReportList({ read, post, decided }: Seams) {
  const queue = createPagedQueue<Report, Report['status']>('pending', {
    read,
    first: (status) => `/api/admin/reports?status=${status}`,
    next: (status, last) => `/api/admin/reports?status=${status}&after=${encodeURIComponent(last.id)}`,
    rows: (body) => {
      const parsed = reportPageSchema.safeParse(body);
      return parsed.success ? parsed.data.items : null;
    },
    hasMore: fullReportPage,
  });
  const decisions = createStore<{ busy: boolean; error: string | null }>(() => ({ busy: false, error: null }));

  const decide = async (report: Report, action: Decision) => {
    if (decisions.getState().busy) return;
    decisions.setState({ busy: true });
    const outcome = await post(`/api/admin/reports/${encodeURIComponent(report.id)}/resolve`, { action });
    // A report someone else decided already is gone: it leaves the list all the same.
    if (!outcome.ok && !(outcome.status === 404 && outcome.отказ?.error === 'gone')) return decisions.setState({ busy: false, error: 'Жалобу не удалось обработать. Обновите список и повторите.' });
    decisions.setState({ busy: false, error: null });
    decided();
    queue.remove(report.id);
  };

  return { ...queue, decisions, decide };
}
