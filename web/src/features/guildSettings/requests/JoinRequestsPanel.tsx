// The "Заявки" page of a server's settings: applications waiting, approved and rejected, each tab
// read again whenever the server tells of a change.
import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { useChangeAfterMount } from '../../../kit/useChangeAfterMount';
import { tabListProps, tabProps } from '../../../kit/rovingFocus';
import { запрос } from '../../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import { склонение } from '../../../shared/text';
import * as store from '../../../store';
import { createRequestList, type RequestList, type RequestTab } from './requestList';
import { RequestRow } from './RequestRow';
import './requests.css';

const TABS: readonly { id: RequestTab; label: string; empty: string }[] = [
  { id: 'pending', label: 'На рассмотрении', empty: 'Новых заявок нет. Они появятся здесь, когда сервер принимает вход по заявке (вкладка «Доступ»).' },
  { id: 'approved', label: 'Одобренные', empty: 'Одобренных заявок пока нет.' },
  { id: 'rejected', label: 'Отклонённые', empty: 'Отклонённых заявок пока нет.' },
];
const TAB_IDS = TABS.map((tab) => tab.id);

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });

function useRequestList(guildId: string, userId: string | null): RequestList {
  const list = useMemo(() => {
    const isCurrent = captureSessionOwner();
    const base = `/api/guilds/${encodeURIComponent(guildId)}/join-requests`;
    return createRequestList({
      isCurrent: () => isCurrent() && userId !== null,
      read: (tab, cursor) => запрос(`${base}?status=${tab}${cursor === null ? '' : `&cursor=${encodeURIComponent(cursor)}`}`, { cache: 'no-store' }),
      decide: (id, decision, reason) => запрос(`${base}/${encodeURIComponent(id)}/${decision}`, { method: 'POST', ...json(decision === 'reject' && reason ? { reason } : {}) }),
    });
  }, [guildId, userId]);
  useEffect(() => {
    list.open('pending');
    return () => list.stop();
  }, [list]);
  useChangeAfterMount(store.useApp((state) => state.заявкиОбновлены), () => list.reload());
  return list;
}

export function JoinRequestsPanel({ guildId }: { guildId: string }) {
  const userId = useSession((session) => session.user?.steamId64 ?? null);
  const list = useRequestList(guildId, userId);
  const state = useStore(list.store);
  const [now] = useState(() => Date.now());
  const tab = TABS.find((item) => item.id === state.tab) ?? TABS[0];
  const badge = state.pending ?? 0;

  return (
    <section className="jr-page" aria-label="Заявки">
      <div className="jr-tabs" {...tabListProps('Заявки')}>
        {TABS.map((item) => (
          <button key={item.id} type="button" className={item.id === state.tab ? 'jr-tab on' : 'jr-tab'} {...tabProps({ выбран: item.id === state.tab, это: item.id, значения: TAB_IDS, выбрать: (id) => list.open(id) })} onClick={() => list.open(item.id)}>
            {item.label}
            {item.id === 'pending' && badge > 0 && (
              <span className="jr-badge" aria-label={`${badge} ${склонение(badge, ['заявка', 'заявки', 'заявок'])}`}>
                {badge}
              </span>
            )}
          </button>
        ))}
      </div>
      {state.failure ? (
        <div className="jr-failure" role="alert">
          <p>{state.failure}</p>
          <button type="button" className="jr-button" onClick={() => list.reload()}>
            Повторить
          </button>
        </div>
      ) : state.rows === null ? (
        <div className="jr-placeholders" role="status" aria-label="Загружаем заявки">
          {[0, 1, 2].map((index) => (
            <div key={index} className="jr-placeholder" />
          ))}
        </div>
      ) : state.rows.length === 0 ? (
        <p className="jr-empty">{tab.empty}</p>
      ) : (
        <div className="jr-rows">
          {state.rows.map((row) => (
            <RequestRow
              key={row.id}
              row={row}
              now={now}
              deciding={state.deciding[row.id]}
              refusal={state.refusals[row.id]}
              onWrite={() => void store.openDm(row.userId)}
              onDecide={(decision, reason) => void list.decide(row.id, decision, reason)}
            />
          ))}
        </div>
      )}
      {state.cursor !== null && state.rows !== null && !state.failure && (
        <div className="jr-more">
          <button type="button" className="jr-button" disabled={state.reading} onClick={() => list.more()}>
            Показать ещё
          </button>
        </div>
      )}
    </section>
  );
}
