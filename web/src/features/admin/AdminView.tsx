// "Админка": who may open the console, the overview answer that decides access, the second factor
// when the staff grant is missing or lapsed, the tab bar with its attention badges, and the tab.
import { useEffect, useState } from 'react';
import { createStore, useStore } from 'zustand';
import { запрос } from '../../services/api/apiClient';
import { subscribeAdminGrant, type AdminGrantReason } from '../../services/api/adminGrant';
import { resolveApiUrl } from '../../services/api/serviceOrigins';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { botsFeatureEnabled } from '../../services/session/featureFlags';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { accessOf } from './consoleAccess';
import { clearConsoleDrafts } from './consoleDrafts';
import { attentionBadge, visibleTabs, type TabId } from './consoleTabs';
import { overviewSchema, type Overview } from './consoleWire';
import { GrantStep } from './GrantStep';
import { StaleBanner } from './ListStates';
import { ConsoleTabBody } from './ConsoleTabBody';
import { BAD_DATA_TEXT, type ConsoleRead } from './useConsoleRead';
import './admin.css';

function Refusal() {
  return (
    <section className="admin-refusal" aria-labelledby="admin-refusal-title">
      <h2 id="admin-refusal-title">Консоль оператора вам недоступна</h2>
      <p>Права оператора выдаёт другой оператор — сами они не появляются и не пропадают. Если доступ должен быть, обратитесь к другому оператору.</p>
      <button type="button" className="admin-button primary" onClick={() => store.goHome()}>
        На главную
      </button>
    </section>
  );
}

type Access = 'проверяем' | 'открыт' | 'закрыт' | { причина: AdminGrantReason };

/** The overview read that also decides whether the console is open, closed or waiting for a code. */
function createOverviewAccess() {
  const shown = createStore<{ access: Access; data: Overview | null; error: string | null; version: number }>(() => ({ access: 'проверяем', data: null, error: null, version: 0 }));
  let number = 0;
  const load = async () => {
    const mine = ++number;
    const outcome = await запрос('/api/admin/overview');
    const body = outcome.ok ? await outcome.json() : null;
    if (mine !== number) return;
    if (!outcome.ok) {
      const verdict = accessOf(outcome);
      if (verdict.вид === 'закрыт') {
        clearConsoleDrafts();
        return shown.setState({ access: 'закрыт' });
      }
      if (verdict.вид === 'подтвердить') return shown.setState({ access: { причина: verdict.причина } });
      return shown.setState({ access: 'открыт', error: текстНеЗагрузилось(outcome) });
    }
    void store.loadAdminAttention();
    const parsed = overviewSchema.safeParse(body);
    shown.setState((state) => (parsed.success ? { access: 'открыт', data: parsed.data, error: null, version: state.version + 1 } : { access: 'открыт', error: BAD_DATA_TEXT }));
  };
  // Denied is final for this console; a code asked for again keeps every draft.
  const ask = (reason: AdminGrantReason) => shown.setState((state) => (state.access === 'закрыт' ? state : { access: { причина: reason } }));
  return { shown, load, ask, retire: () => void (number += 1) };
}

function useOverviewAccess(): [Access, ConsoleRead<Overview>, (reason: AdminGrantReason) => void] {
  const [cell] = useState(createOverviewAccess);
  const { access, ...read } = useStore(cell.shown);
  useEffect(() => {
    void cell.load();
    return cell.retire;
  }, [cell]);
  return [access, { ...read, reload: () => void cell.load() }, cell.ask];
}

function TabBar({ tabs, current, onPick }: { tabs: ReturnType<typeof visibleTabs>; current: TabId; onPick: (id: TabId) => void }) {
  const attention = store.useApp((state) => state.adminAttention);
  return (
    <nav className="admin-tabs" aria-label="Разделы консоли">
      {tabs.map((tab) => {
        const n = tab.attention ? (attention?.[tab.attention] ?? 0) : 0;
        const badge = attentionBadge(n);
        return (
          <button key={tab.id} type="button" className="admin-tab-button" aria-current={tab.id === current ? 'page' : undefined} onClick={() => onPick(tab.id)}>
            {tab.label}
            {badge ? (
              <span className="admin-badge" aria-label={`${n} требуют внимания`}>
                {badge}
              </span>
            ) : null}
          </button>
        );
      })}
    </nav>
  );
}

function Console({ bots }: { bots: boolean }) {
  const [access, overview, ask] = useOverviewAccess();
  const [tab, setTab] = useState<TabId>('overview');
  const [standingFor, setStandingFor] = useState<string | null>(null);
  const attentionFailed = store.useApp((state) => state.adminAttentionFailed);
  const tabs = visibleTabs(bots);
  // A grant dropped by the service client (expired, or refused as lapsed) asks for a code again.
  useEffect(() => subscribeAdminGrant((grant) => (!grant.ready && grant.reason ? ask(grant.reason) : undefined)), [ask]);

  if (access === 'закрыт') return <Refusal />;
  if (access === 'проверяем') return <p className="admin-muted admin-wait" role="status">Открываем админку…</p>;
  if (typeof access === 'object') {
    return (
      <GrantStep
        reason={access.причина}
        onGranted={() => {
          overview.reload();
          void store.loadAdminAttention();
        }}
      />
    );
  }
  return (
    <div className="admin-console">
      <TabBar tabs={tabs} current={tab} onPick={setTab} />
      {attentionFailed !== null ? (
        <StaleBanner text={`Числа на вкладках могли устареть — обновить не вышло. ${attentionFailed}`} onRetry={() => void store.loadAdminAttention()} />
      ) : null}
      <ConsoleTabBody
        tab={tab}
        overview={overview}
        standingFor={standingFor}
        onOpenStanding={(userId) => {
          setStandingFor(userId);
          setTab('standing');
        }}
      />
    </div>
  );
}

/** The console for an operator, rebuilt for another operator or service address. */
export default function AdminView() {
  const user = useSession((state) => state.user);
  if (user?.isAdmin !== true) return <Refusal />;
  return <Console key={`${resolveApiUrl('/')}|${user.steamId64}`} bots={botsFeatureEnabled()} />;
}

