// The guild badge lookups that the select's option marks and guild names use.
import { useApp, type AppState } from '../store';
import { guildBadgeKeys } from '../shared/wire/people';
import { BadgeRow } from './Badges';

type GuildRecords = Pick<AppState, 'guild' | 'guilds'>;

/** The badge key of a guild: the open guild's record is the freshest, else the guild list's. */
export function guildBadgeKey(state: GuildRecords, guildId: string): string | null {
  if (state.guild?.id === guildId) return state.guild.badge ?? null;
  return state.guilds.find((guild) => guild.id === guildId)?.badge ?? null;
}

/** The guild badge beside a guild name: a space, then the marks a guild may carry. */
export function GuildBadgeInline({ guildId }: { guildId: string }) {
  const badge = useApp((state) => guildBadgeKey(state, guildId));
  const keys = guildBadgeKeys(badge);
  if (keys.length === 0) return null;
  return (
    <>
      {' '}
      <BadgeRow keys={keys} size={14} />
    </>
  );
}
