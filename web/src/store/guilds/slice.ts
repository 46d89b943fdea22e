// The user's servers: the list and its order, the open server with its members, permissions and
// the signals its settings screens follow.
import type { GuildDetail, GuildSummary, OfficialGuild } from '../../shared/wire/guilds';
import type { ChannelCard } from '../../shared/wire/guildReads';

export interface GuildsState {
  guild: GuildDetail | null;
  guildLoading: string | null;
  guilds: GuildSummary[];
  guildOrder: string[];
  collapsed: string[];
  voiceRestrictions: Record<string, { muted: boolean; deafened: boolean }>;
  набеги: Record<string, { until: number; reason: 'fresh' | 'burst' }>;
  membersLoading: boolean;
  membersFailed: boolean;
  membersOffset: number;
  membersCursor: string | null;
  membersDone: boolean;
  каналыЧужие: Record<string, ChannelCard | null>;
  officialGuild: OfficialGuild | null;
  ссылкиОбновлены: number;
  баныОбновлены: number;
  заявкиОбновлены: number;
  входОбновлён: number;
}

export const initialGuildsState = (): GuildsState => ({
  guild: null,
  guildLoading: null,
  guilds: [],
  guildOrder: [],
  collapsed: [],
  voiceRestrictions: {},
  набеги: {},
  membersLoading: false,
  membersFailed: false,
  membersOffset: 0,
  membersCursor: null,
  membersDone: false,
  каналыЧужие: {},
  officialGuild: null,
  ссылкиОбновлены: 0,
  баныОбновлены: 0,
  заявкиОбновлены: 0,
  входОбновлён: 0,
});
