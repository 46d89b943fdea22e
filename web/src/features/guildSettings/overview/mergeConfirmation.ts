// A confirmed overview joins the store field by field: a field takes the confirmed value only while
// it still shows what the window showed (or already the confirmed value), so a newer change that
// the gateway brought meanwhile stays.
import { GUILD_OVERVIEW_FIELDS } from '../../../shared/wire/guilds';
import type { GuildOverviewSnapshot } from '../../../shared/wire/guildProfile';
import type { OverviewValues } from './overviewDraft';

type Fields = Record<string, unknown>;
const LIST_FIELDS = ['name', 'icon', 'boostGoal'] as const;

function merged<T extends Fields>(record: T, fields: readonly string[], confirmed: Fields, shown: Fields): T {
  let next: T | null = null;
  for (const field of fields) {
    const present = field === 'defaultNotificationLevel' ? (record[field] ?? 'all') : record[field];
    if (Object.is(present, confirmed[field])) continue;
    if (!Object.is(present, shown[field])) continue;
    next = { ...(next ?? record), [field]: confirmed[field] };
  }
  return next ?? record;
}

export function mergeIntoGuild<T extends Fields>(guild: T, confirmed: GuildOverviewSnapshot, shown: OverviewValues): T {
  return merged(guild, GUILD_OVERVIEW_FIELDS, { ...confirmed, defaultNotificationLevel: confirmed.defaultNotificationLevel ?? 'all' }, shown);
}

export function mergeIntoListEntry<T extends Fields>(entry: T, confirmed: GuildOverviewSnapshot, opened: Fields): T {
  return merged(entry, LIST_FIELDS, confirmed, opened);
}
