// What frames change while a guild loads: channel permissions, which override the older answer, and
// the people whose presence changed, whose online flags the answer must not overwrite.
import { watchPresenceChanges } from '../people';

const PERMS_LIMIT = 1000;
const PEOPLE_LIMIT = 1000;

export interface LoadJournal {
  guildId: string;
  права: Map<string, number>;
  люди: Set<string>;
  /** More permission changes than the journal holds: the answer cannot be trusted. */
  overflowed: boolean;
  /** More presence changes than it holds: no online flag of the answer is taken. */
  peopleOverflow: boolean;
}

const open = new Set<LoadJournal>();

export function startJournal(guildId: string): LoadJournal {
  const journal: LoadJournal = { guildId, права: new Map(), люди: new Set(), overflowed: false, peopleOverflow: false };
  open.add(journal);
  return journal;
}

export function endJournal(journal: LoadJournal): void {
  open.delete(journal);
}

export function permissionsDuringLoad(guildId: string, items: readonly { channelId: string; permissions: number }[]): void {
  for (const journal of open) {
    if (journal.guildId !== guildId) continue;
    for (const item of items) {
      if (!journal.права.has(item.channelId) && journal.права.size >= PERMS_LIMIT) journal.overflowed = true;
      else journal.права.set(item.channelId, item.permissions);
    }
  }
}

export function presenceDuringLoad(userIds: readonly string[]): void {
  for (const journal of open) {
    for (const id of userIds) {
      if (journal.люди.size >= PEOPLE_LIMIT && !journal.люди.has(id)) journal.peopleOverflow = true;
      else journal.люди.add(id);
    }
  }
}

watchPresenceChanges(presenceDuringLoad);
