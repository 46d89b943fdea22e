// The DM membership journal: while a DM list load is in flight, the membership frames that arrive
// are recorded and applied to the loaded list, which the service built before they happened.
import type { DmSummary } from '../../shared/wire/people';

const ID_MAX = 128;
const RECORDS_MAX = 512;

interface Запись {
  gone: boolean;
  left: Set<string>;
  owner?: string;
}

export interface DmJournal {
  записи: Map<string, Запись>;
  recordCount: number;
  gaveUp: boolean;
}

const open = new Set<DmJournal>();

export function startJournal(): DmJournal {
  const journal: DmJournal = { записи: new Map(), recordCount: 0, gaveUp: false };
  open.add(journal);
  return journal;
}

export function endJournal(journal: DmJournal): void {
  open.delete(journal);
}

const fits = (id: unknown): id is string => typeof id === 'string' && id !== '' && id.length <= ID_MAX;

function record(journal: DmJournal, dmId: string, change: (entry: Запись) => void): void {
  if (journal.gaveUp) return;
  journal.recordCount += 1;
  if (journal.recordCount > RECORDS_MAX) {
    journal.gaveUp = true;
    journal.записи.clear();
    return;
  }
  const entry = journal.записи.get(dmId) ?? { gone: false, left: new Set<string>() };
  change(entry);
  journal.записи.set(dmId, entry);
}

/** `dm:left`, `dm:owner` and `dm:gone` as every open journal records them. */
export function writeToJournal(kind: 'left' | 'owner' | 'gone', d: Record<string, unknown>): void {
  if (open.size === 0 || !fits(d.id)) return;
  const dmId = d.id;
  if (kind === 'gone') {
    for (const journal of open) record(journal, dmId, (entry) => (entry.gone = true));
    return;
  }
  const owner = fits(d.createdBy) ? d.createdBy : undefined;
  if (kind === 'left' && !fits(d.userId)) return;
  if (kind === 'owner' && owner === undefined) return;
  for (const journal of open) {
    record(journal, dmId, (entry) => {
      if (kind === 'left') entry.left.add(d.userId as string);
      if (owner !== undefined) entry.owner = owner;
    });
  }
}

/** The loaded list with the recorded changes; null when the journal gave up and the list is stale. */
export function applyJournal(list: readonly DmSummary[], journal: DmJournal): DmSummary[] | null {
  if (journal.gaveUp) return null;
  const result: DmSummary[] = [];
  for (const dm of list) {
    const entry = journal.записи.get(dm.id);
    if (!entry) result.push(dm);
    else if (!entry.gone) {
      result.push({
        ...dm,
        members: dm.members.filter((member) => !entry.left.has(member.steamId64)),
        ...(entry.owner !== undefined ? { createdBy: entry.owner } : {}),
      });
    }
  }
  return result;
}

export function resetDmJournals(): void {
  open.clear();
}
