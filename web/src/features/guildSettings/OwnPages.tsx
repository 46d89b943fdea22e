// The pages the window draws itself rather than loading by chunk.
import { PagePending } from '../settings';
import type { GuildPage } from './guildSections';

export function OwnPages({ page }: { page: GuildPage }) {
  return <PagePending key={page} />;
}
