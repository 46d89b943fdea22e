// The content of the chosen tab; each mounts with its tab and keeps its drafts in the draft map.
import { lazy, useState } from 'react';
import { PanelGuard } from '../../kit/PanelGuard';
import type { TabId } from './consoleTabs';
import type { Overview } from './consoleWire';
import type { ConsoleRead } from './useConsoleRead';
import { AuditTab } from './audit/AuditTab';
import { GuildsTab } from './guilds/GuildsTab';
import { LimitsTab } from './limits/LimitsTab';
import { ModerationTab } from './moderation/ModerationTab';
import { OverviewTab } from './overview/OverviewTab';
import { ReportsTab } from './reports/ReportsTab';
import { ConfigurationTab } from './runtime/ConfigurationTab';
import { VoiceTab } from './runtime/VoiceTab';
import { StandingTab } from './standing/StandingTab';
import { SupportQueueTab } from './support/SupportQueueTab';
import { UsersTab } from './users/UsersTab';
import { UserCardModal } from './users/UserCardModal';
import { EMOJI, STICKERS } from './expressions/expressionKinds';
import { ExpressionsTab } from './expressions/ExpressionsTab';

const VersionsTab = lazy(() => import('./versions/VersionsTab'));
const LooksTab = lazy(() => import('./looks/LooksTab'));
const BotsTab = lazy(() => import('./bots/BotsTab'));

interface Props {
  tab: TabId;
  overview: ConsoleRead<Overview>;
  standingFor: string | null;
  onOpenStanding: (userId: string | null) => void;
}

/** The versions and looks tabs, loaded when first opened, with the user card their rows open. */
function PeopleTab({ tab, onOpenStanding }: { tab: 'versions' | 'looks'; onOpenStanding: (userId: string) => void }) {
  const [card, setCard] = useState<string | null>(null);
  return (
    <>
      {tab === 'versions' ? (
        <PanelGuard название="Раздел версий" ждём="Загружаем раздел версий…">
          <VersionsTab onOpenUser={setCard} />
        </PanelGuard>
      ) : (
        <PanelGuard название="Раздел украшений" ждём="Загружаем раздел украшений…">
          <LooksTab onOpenUser={setCard} />
        </PanelGuard>
      )}
      {card !== null ? <UserCardModal id={card} onClose={() => setCard(null)} onOpenStanding={onOpenStanding} /> : null}
    </>
  );
}

export function ConsoleTabBody({ tab, overview, standingFor, onOpenStanding }: Props) {
  switch (tab) {
    case 'versions':
    case 'looks':
      return <PeopleTab key={tab} tab={tab} onOpenStanding={onOpenStanding} />;
    case 'bots':
      return (
        <PanelGuard название="Раздел ботов" ждём="Загружаем раздел ботов…">
          <BotsTab />
        </PanelGuard>
      );
    case 'emoji':
      return <ExpressionsTab key="emoji" kind={EMOJI} />;
    case 'stickers':
      return <ExpressionsTab key="stickers" kind={STICKERS} />;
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
    case 'runtime':
      return <ConfigurationTab kind="runtime" />;
    case 'voice':
      return <VoiceTab />;
    case 'standing':
      return <StandingTab selected={standingFor} onSelect={onOpenStanding} />;
    case 'pricing':
      return (
        <div className="admin-pricing">
          <p className="admin-muted admin-pricing-note">Подписка и цены настраиваются в отдельном разделе оплаты.</p>
          <ConfigurationTab kind="capabilities" />
        </div>
      );
  }
}
