// The rows that lead to the account's sub-pages: its sessions and its standing.
import { useEffect, useState } from 'react';
import { z } from 'zod';
import { склонение } from '../../../../shared/text';
import { openSettings } from '../../../../store';
import { accountCall, readSessions } from './accountRequests';
import { standingTone } from '../standing/standingTexts';
import { AccountRow } from './AccountRow';

const standingSummarySchema = z.object({ level: z.number(), levelName: z.string() }).loose();

export function SessionsRow({ owner }: { owner: () => boolean }) {
  const [count, setCount] = useState<{ n: number; more: boolean } | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    void readSessions(controller.signal).then((result) => {
      if (result.ok && owner()) setCount({ n: result.data.sessions.length, more: result.data.ещё === true });
    });
    return () => controller.abort();
  }, [owner]);
  const value = count
    ? count.more
      ? `больше ${count.n} ${склонение(count.n, ['устройства', 'устройств', 'устройств'])}`
      : `${count.n} ${склонение(count.n, ['устройство', 'устройства', 'устройств'])}`
    : undefined;
  return (
    <AccountRow
      title="Активные сеансы"
      value={value}
      actions={
        <button type="button" className="acc-button" onClick={() => openSettings('sessions')}>
          Открыть
        </button>
      }
    />
  );
}

export function StandingBlock({ owner }: { owner: () => boolean }) {
  const [summary, setSummary] = useState<{ level: number; levelName: string } | null>(null);
  useEffect(() => {
    void accountCall('/api/me/standing', standingSummarySchema).then((result) => {
      if (result.ok && owner()) setSummary(result.data);
    });
  }, [owner]);
  return (
    <section className="set-section acc-section">
      <h3 className="set-h">Репутация учётной записи</h3>
      <div className="acc-card">
        <AccountRow
          title="Репутация учётной записи"
          description="Спасибо, что соблюдаете правила QUORIN. Если что-то будет нарушено, сообщение об этом появится здесь."
          value={summary ? <span data-tone={standingTone(summary.level)}>{summary.levelName}</span> : undefined}
          actions={
            <button type="button" className="acc-button" onClick={() => openSettings('standing')}>
              Открыть
            </button>
          }
        />
      </div>
    </section>
  );
}
