// Received speech that is being patched up (concealment) or lost, per receiving track: a record
// lives while the person is audible and names the call's trouble once it has lasted a second.

const CONCEALMENT_AT = 0.1;
const LOSS_AT = 0.25;
const HOLD_MS = 1000;
const FORGET_MS = 8000;

type Kind = 'concealment' | 'loss';

interface Impairment {
  kind: Kind;
  rate: number;
  first: number;
  last: number;
}

export class ReceiveImpairments {
  private readonly records = new Map<string, Impairment>();

  observe(trackId: string, concealment: number | null, loss: number | null, audible: boolean, now: number): void {
    const kind: Kind | null = !audible ? null : (concealment ?? 0) >= CONCEALMENT_AT ? 'concealment' : (loss ?? 0) >= LOSS_AT ? 'loss' : null;
    if (kind === null) {
      if (!audible) this.records.delete(trackId);
      return;
    }
    const rate = kind === 'concealment' ? (concealment as number) : (loss as number);
    const before = this.records.get(trackId);
    const first = before && before.kind === kind && now - before.last <= FORGET_MS ? before.first : now;
    this.records.set(trackId, { kind, rate, first, last: now });
  }

  /** The worst lasting impairment as the reason the icon shows, or null. */
  reason(now: number): string | null {
    let worst: Impairment | null = null;
    for (const [trackId, record] of this.records) {
      if (now - record.last > FORGET_MS) {
        this.records.delete(trackId);
        continue;
      }
      if (record.last - record.first >= HOLD_MS && (!worst || record.rate > worst.rate)) worst = record;
    }
    if (!worst) return null;
    const percent = Math.min(100, Math.round(worst.rate * 100));
    return worst.kind === 'loss' ? `потери приёма ${percent} %` : `достраивание ${percent} %`;
  }

  forget(): void {
    this.records.clear();
  }
}
