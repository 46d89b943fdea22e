// A received track that died (missing, ended, or its element gone from the page) is healed on the
// next three passes at once, then with a wait that doubles from 2 s up to 15 s.

const IMMEDIATE_TRIES = 3;
const FIRST_WAIT_MS = 2000;
const LONGEST_WAIT_MS = 15_000;

/** How long after the last heal the next one may run, given the heals done so far. */
export const deadHealWaitMs = (tries: number): number => (tries < IMMEDIATE_TRIES ? 0 : Math.min(FIRST_WAIT_MS * 2 ** (tries - IMMEDIATE_TRIES), LONGEST_WAIT_MS));

interface Record {
  at: number;
  tries: number;
}

/** Dead-heal records per track sid. */
export class DeadHeals {
  private readonly records = new Map<string, Record>();

  /** Whether the dead track heals now; a yes counts the try. */
  due(sid: string, now: number): boolean {
    const record = this.records.get(sid);
    if (record && now - record.at < deadHealWaitMs(record.tries)) return false;
    this.records.set(sid, { at: now, tries: (record?.tries ?? 0) + 1 });
    return true;
  }

  /** Drops the records of publications that are gone. */
  keepOnly(sids: ReadonlySet<string>): void {
    for (const sid of this.records.keys()) if (!sids.has(sid)) this.records.delete(sid);
  }
}
