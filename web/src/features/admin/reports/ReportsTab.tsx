// "Жалобы": reports by status, and the decision on a pending one.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { ConfirmDialog } from '../../../kit/confirm';
import { ListSkeleton } from '../../../kit/Loaders';
import { запрос } from '../../../services/api/apiClient';
import * as store from '../../../store';
import type { Report } from '../consoleWire';
import { ErrorLine, FailureNote, StaleBanner } from '../ListStates';
import { StatusChoice } from '../StatusChoice';
import { dateTimeText } from '../users/userWords';
import { createReportList, type Decision } from './reportList';
import { weakReporter } from './reportRules';
import { ViolationForm } from '../standing/ViolationForm';

const STATUSES: [Report['status'], string][] = [
  ['pending', 'Новые'],
  ['resolved', 'Обработанные'],
  ['dismissed', 'Отклонённые'],
];

function ReportRow({ report, busy, decide, onRecorded }: { report: Report; busy: boolean; decide: (report: Report, action: Decision) => void; onRecorded: () => void }) {
  const [recording, setRecording] = useState(false);
  const person = report.message?.authorId ?? (report.targetType === 'user' ? report.targetId : null);
  const text = report.message ? report.message.content || 'Вложения без текста' : report.targetType === 'message' ? 'Текст сообщения недоступен' : null;
  return (
    <li className="admin-report">
      <div className="admin-row-main">
        <strong>
          {report.targetType} · {report.reason}
        </strong>
        <span className="admin-muted">{dateTimeText(report.createdAt)}</span>
        <span className="admin-muted">
          {report.message ? `${report.message.authorName} · ` : ''}автор жалобы: {report.reporterName ?? report.reporterId}
          {weakReporter(report.reporterStats) ? (
            <span title="Жалобы этого заявителя не поднимают тревогу и не будят оператора. Права жаловаться не отняты.">
              {` · жалобы редко подтверждаются · ${report.reporterStats.upheld} из ${report.reporterStats.reviewed}`}
            </span>
          ) : null}
        </span>
      </div>
      {text !== null ? <p className="admin-quote">{text}</p> : null}
      {report.details ? <p className="admin-muted">{report.details}</p> : null}
      {report.status === 'pending' ? (
        <div className="admin-actions">
          {report.targetType === 'message' ? (
            <button type="button" className="admin-button danger" disabled={busy} onClick={() => decide(report, 'delete')}>
              Удалить и закрыть
            </button>
          ) : (
            <button type="button" className="admin-button" disabled={busy} onClick={() => decide(report, 'resolve')}>
              Отметить обработанной
            </button>
          )}
          {person ? (
            <button type="button" className="admin-button" disabled={busy} onClick={() => setRecording(!recording)}>
              Выдать нарушение
            </button>
          ) : null}
          <button type="button" className="admin-button" disabled={busy} onClick={() => decide(report, 'dismiss')}>
            Отклонить
          </button>
        </div>
      ) : (
        <p className="admin-muted">
          {report.status === 'dismissed' ? 'Жалоба отклонена' : report.targetType === 'message' ? 'Сообщение удалено' : 'Жалоба обработана'}
          {report.reviewerName ? ` · ${report.reviewerName}` : ''}
        </p>
      )}
      {recording && person ? (
        <ViolationForm
          userId={person}
          reportId={report.id}
          reason={report.reason}
          onRecorded={() => {
            setRecording(false);
            onRecorded();
          }}
        />
      ) : null}
    </li>
  );
}

export function ReportsTab() {
  const [list] = useState(() =>
    createReportList({
      read: (url) => запрос(url),
      post: (url, body) => запрос(url, { method: 'POST', body: JSON.stringify(body) }, { retry: false }),
      decided: () => void store.loadAdminAttention(),
    }),
  );
  const { status, shown, error, more, busy, decisionError } = useStore(list.store);
  useEffect(() => {
    void list.load();
    return list.retire;
  }, [list]);
  const decide = async (report: Report, action: Decision) => {
    if (action === 'delete' && !(await ConfirmDialog({ title: 'Удалить сообщение?', message: 'Сообщение будет удалено у всех, а жалоба останется в истории.', confirmLabel: 'Удалить и закрыть', danger: true }))) return;
    void list.decide(report, action);
  };

  const rows = shown?.status === status ? shown.rows : null;
  return (
    <div className="admin-tab">
      <StatusChoice label="Статус жалоб" options={STATUSES} value={status} onChange={(next) => void list.load(next)} />
      <ErrorLine text={decisionError} />
      {rows === null ? (
        error ? <FailureNote text="Жалобы не загрузились — это не «жалоб нет»." reason={error} onRetry={() => void list.load()} /> : <ListSkeleton rows={4} label="Загружаем жалобы…" />
      ) : (
        <>
          {error ? <StaleBanner text={`Список жалоб мог устареть — обновить не вышло. ${error}`} onRetry={() => void list.load()} /> : null}
          {rows.length === 0 ? <p className="admin-muted">Жалоб нет.</p> : null}
          <ul className="admin-rows">
            {rows.map((report) => (
              <ReportRow key={report.id} report={report} busy={busy} decide={(item, action) => void decide(item, action)} onRecorded={() => void list.load()} />
            ))}
          </ul>
          {shown?.more ? (
            <button type="button" className="admin-button" disabled={more === 'loading'} onClick={() => void list.loadMore()}>
              {more === 'failed' ? 'Не догрузилось — ещё раз' : more === 'loading' ? 'Загрузка…' : 'Показать ещё'}
            </button>
          ) : null}
        </>
      )}
    </div>
  );
}
