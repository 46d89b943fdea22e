// The pages the window draws itself rather than loading by chunk: overview and boosts over the
// window's one overview draft.
import type { GuildDetail } from '../../shared/wire/guilds';
import { PagePending } from '../settings';
import type { GuildPage } from './guildSections';
import { BoostsPage, OverviewPage } from './overview/OverviewPages';
import type { OverviewHandle } from './overview/useOverview';

export function OwnPages({ page, guild, owner, overview, onOpen }: { page: GuildPage; guild: GuildDetail; owner: boolean; overview: OverviewHandle; onOpen: (id: GuildPage) => void }) {
  if (page === 'overview')
    return <OverviewPage editor={overview.editor} guild={guild} access={overview.access} owner={owner} upload={overview.upload} onOpenMembers={() => onOpen('members')} />;
  if (page === 'boosts') return <BoostsPage editor={overview.editor} guild={guild} access={overview.access} />;
  return <PagePending key={page} />;
}
