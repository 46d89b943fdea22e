// The user's servers: the list and its order, the open server with its members, permissions and
// the signals its settings screens follow.
import type { GuildDetail, GuildSummary, OfficialGuild } from '../../shared/wire/guilds';
import type { ChannelCard } from './channelCards';

export interface GuildsState {
  guild: GuildDetail | null;
  guildLoading: string | null;
  guilds: GuildSummary[];
  guildOrder: string[];
  channelGuild: Record<string, string>;
  voiceNames: Record<string, string>;
  collapsed: string[];
  timeouts: Record<string, string>;
  voiceRestrictions: Record<string, { muted: boolean; deafened: boolean }>;
  набеги: Record<string, { until: number; reason: 'fresh' | 'burst' }>;
  myRoleIds: Set<string>;
  myRolesByGuild: Record<string, string[]>;
  settingsGuilds: Set<string>;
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
  прихожие: Record<string, { channelId: string; причина: string | null }>;
  возрастПринят: Record<string, true>;
  возрастВезде: boolean;
}

export const initialGuildsState = (): GuildsState => ({
  guild: null,
  guildLoading: null,
  guilds: [],
  guildOrder: [],
  channelGuild: {},
  voiceNames: {},
  collapsed: [],
  timeouts: {},
  voiceRestrictions: {},
  набеги: {},
  myRoleIds: new Set(),
  myRolesByGuild: {},
  settingsGuilds: new Set(),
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
  прихожие: {},
  возрастПринят: {},
  возрастВезде: false,
});
