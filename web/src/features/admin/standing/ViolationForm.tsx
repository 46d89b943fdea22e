// The form that records a new violation, also opened from a report with its person and reason.
import { useState } from 'react';
import { consoleRowAction } from '../consoleActions';
import { StatusChoice } from '../StatusChoice';
import { SEVERITIES, SEVERITY_LABELS, type Severity } from './standingWire';

const SEVERITY_OPTIONS = SEVERITIES.map((severity) => [severity, SEVERITY_LABELS[severity]] as [Severity, string]);

export function ViolationForm({ userId, reportId, reason: preset = '', onRecorded }: { userId: string; reportId?: string; reason?: string; onRecorded: () => void }) {
  const [severity, setSeverity] = useState<Severity>('light');
  const [reason, setReason] = useState(preset);
  const [details, setDetails] = useState('');
  const [busy, setBusy] = useState(false);
  const record = async () => {
    if (busy || reason.trim().length < 2) return;
    setBusy(true);
    const body = { severity, reason: reason.trim(), ...(details.trim() ? { details: details.trim() } : {}), ...(reportId ? { reportId } : {}) };
    const done = await consoleRowAction(`/api/admin/standing/${encodeURIComponent(userId)}/violations`, { method: 'POST', body: JSON.stringify(body) }, 'Нарушение не записано');
    setBusy(false);
    if (!done) return;
    setReason('');
    setDetails('');
    onRecorded();
  };
  return (
    <div className="admin-panel">
      <StatusChoice label="Тяжесть" options={SEVERITY_OPTIONS} value={severity} onChange={setSeverity} />
      <input className="admin-search" value={reason} maxLength={40} placeholder="За что — коротко, это увидит человек" aria-label="За что — коротко, это увидит человек" onChange={(event) => setReason(event.target.value)} />
      <textarea className="admin-search" rows={2} value={details} maxLength={500} placeholder="Подробности для операторов (человек их не видит)" aria-label="Подробности для операторов (человек их не видит)" onChange={(event) => setDetails(event.target.value)} />
      <div className="admin-actions">
        <button type="button" className="admin-button danger" disabled={busy || reason.trim().length < 2} onClick={() => void record()}>
          Записать нарушение
        </button>
      </div>
    </div>
  );
}
