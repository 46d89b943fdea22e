// The content of the chosen tab; each mounts with its tab and keeps its drafts in the draft map.
import type { TabId } from './consoleTabs';
import type { Overview } from './consoleWire';
import type { ConsoleRead } from './useConsoleRead';
import { AuditTab } from './audit/AuditTab';
import { GuildsTab } from './guilds/GuildsTab';
import { LimitsTab } from './limits/LimitsTab';
import { ModerationTab } from './moderation/ModerationTab';
import { OverviewTab } from './overview/OverviewTab';
import { ReportsTab } from './reports/ReportsTab';
import { SupportQueueTab } from './support/SupportQueueTab';
import { UsersTab } from './users/UsersTab';

function NotInThisBuild() {
  return <p className="admin-muted admin-tab">Этот раздел в этой версии консоли ещё не открыт.</p>;
}

export function ConsoleTabBody({ tab, overview, onOpenStanding }: { tab: TabId; overview: ConsoleRead<Overview>; onOpenStanding: (userId: string) => void }) {
  switch (tab) {
    case 'overview':
      return <OverviewTab overview={overview} />;
    case 'users':
      return <UsersTab onChanged={overview.reload} onOpenStanding={onOpenStanding} />;
    case 'guilds':
      return <GuildsTab onChanged={overview.reload} />;
    case 'reports':
      return <ReportsTab />;
    case 'support':
      return <SupportQueueTab />;
    case 'audit':
      return <AuditTab />;
    case 'limits':
      return <LimitsTab />;
    case 'mod':
      return <ModerationTab />;
    case 'pricing':
      return <p className="admin-muted admin-tab">Подписка и цены настраиваются в отдельном разделе оплаты.</p>;
    default:
      return <NotInThisBuild />;
  }
}
