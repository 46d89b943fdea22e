// "Жалобы": reports by status, and the decision on a pending one.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { ConfirmDialog } from '../../../kit/confirm';
import { ListSkeleton } from '../../../kit/Loaders';
import { запрос } from '../../../services/api/apiClient';
import * as store from '../../../store';
import type { Report } from '../consoleWire';
import { ErrorLine, FailureNote, MoreButton, StaleBanner } from '../ListStates';
import { StatusChoice } from '../StatusChoice';
import { dateTimeText } from '../users/userWords';
import { Avatar } from '../../../kit/Avatar';
import { BadgeRow } from '../../../kit/Badges';
import { isAttachmentSource } from '../../../shared/attachments';
import { званияИзПоля } from '../../../shared/wire/people';
import { EvidenceView } from '../evidence/EvidenceView';
import { decidedLine, messageText, reasonLabel, targetLabel } from './reportWords';
import { SubjectPictures } from './SubjectPictures';
import { createReportList, type Decision } from './reportList';
import { weakReporter } from './reportRules';
import { ViolationForm } from '../standing/ViolationForm';

const STATUSES: [Report['status'], string][] = [
  ['pending', 'Новые'],
  ['resolved', 'Обработанные'],
  ['dismissed', 'Отклонённые'],
];

function ReportRow({ report, busy, decide, onRecorded, onRefresh }: { report: Report; busy: boolean; decide: (report: Report, action: Decision) => void; onRecorded: () => void; onRefresh: () => void }) {
  const [recording, setRecording] = useState(false);
  const person = report.reportedUserId;
  const text = messageText(report);
  const picture = report.subjectImages.find(isAttachmentSource) ?? report.reportedUserAvatar;
  return (
    <li className="admin-report">
      <div className="admin-row">
        <Avatar name={report.subjectLabel} seed={report.reportedUserId ?? report.targetId} src={picture} size={36} />
        <div className="admin-row-main">
          <strong>
            {report.subjectLabel}
            {report.targetType === 'user' && report.reportedUserBadge ? <BadgeRow keys={званияИзПоля(report.reportedUserBadge)} size={14} /> : null}
            <span className="admin-tag">{targetLabel(report.targetType)}</span>
            <span className="admin-tag bad">{reasonLabel(report.reason)}</span>
          </strong>
          <span className="admin-muted">{dateTimeText(report.createdAt)}</span>
          <span className="admin-muted admin-wrap">
            {report.context ? `${report.context} · ` : ''}автор жалобы: {report.reporterName ?? report.reporterId}
            {weakReporter({ reviewed: report.reporterReviewed, upheld: report.reporterUpheld }) ? (
              <span title="Жалобы этого заявителя не поднимают тревогу и не будят оператора. Права жаловаться не отняты.">
                {` · жалобы редко подтверждаются · ${report.reporterUpheld} из ${report.reporterReviewed}`}
              </span>
            ) : null}
          </span>
        </div>
      </div>
      {text !== null ? <p className="admin-quote">{text}</p> : null}
      <EvidenceView items={report.attachments} onRefresh={onRefresh} />
      <SubjectPictures images={report.subjectImages} />
      {report.details ? <p className="admin-muted admin-wrap">{report.details}</p> : null}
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
        <p className="admin-muted">{decidedLine(report)}</p>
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
  const { key: status, shown, error, more } = useStore(list.store);
  const { busy, error: decisionError } = useStore(list.decisions);
  useEffect(() => {
    void list.load();
    return list.retire;
  }, [list]);
  const decide = async (report: Report, action: Decision) => {
    if (action === 'delete' && !(await ConfirmDialog({ title: 'Удалить сообщение?', message: 'Сообщение будет удалено у всех, а жалоба останется в истории.', confirmLabel: 'Удалить и закрыть', danger: true }))) return;
    void list.decide(report, action);
  };

  const rows = shown?.key === status ? shown.rows : null;
  const reload = () => void list.load();
  return (
    <div className="admin-tab">
      <StatusChoice label="Статус жалоб" options={STATUSES} value={status} onChange={(next) => void list.load(next)} />
      <ErrorLine text={decisionError} />
      {rows === null ? (
        error ? <FailureNote text="Жалобы не загрузились — это не «жалоб нет»." reason={error} onRetry={reload} /> : <ListSkeleton rows={4} label="Загружаем жалобы…" />
      ) : (
        <>
          {error ? <StaleBanner text={`Список жалоб мог устареть — обновить не вышло. ${error}`} onRetry={reload} /> : null}
          {rows.length === 0 ? <p className="admin-muted">Жалоб нет.</p> : null}
          <ul className="admin-rows">
            {rows.map((report) => (
              <ReportRow key={report.id} report={report} busy={busy} decide={(item, action) => void decide(item, action)} onRecorded={reload} onRefresh={reload} />
            ))}
          </ul>
          {shown?.more ? (
            <MoreButton state={more} onMore={() => void list.loadMore()} />
          ) : null}
        </>
      )}
    </div>
  );
}
