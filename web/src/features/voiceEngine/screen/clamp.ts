// The clamp: a send limitation (CPU, bandwidth) the sharer announces to viewers on "sharePinch".
export type ClampReason = 'cpu' | 'bandwidth' | 'other';

const ANNOUNCE_POLLS = 3;
const CLEAR_POLLS = 5;

export class ClampState {
  /** The wire text announced: empty, the reason, or the reason with "/sw". */
  announced = '';
  private clampedInARow = 0;
  private freeInARow = 0;
  private accumulating: ClampReason | null = null;

  /** One poll's limitation; answers the new wire text when it changed, else null. */
  feed(reason: ClampReason | null, hardware: boolean): string | null {
    if (reason === null) {
      this.clampedInARow = 0;
      this.accumulating = null;
      this.freeInARow += 1;
      if (this.announced !== '' && this.freeInARow >= CLEAR_POLLS) return this.announce('');
      return null;
    }
    this.freeInARow = 0;
    this.clampedInARow = this.accumulating === reason ? this.clampedInARow + 1 : 1;
    this.accumulating = reason;
    if (this.clampedInARow < ANNOUNCE_POLLS) return null;
    const text = hardware ? reason : `${reason}/sw`;
    return this.announced.split('/')[0] === reason ? null : this.announce(text);
  }

  private announce(text: string): string {
    this.announced = text;
    return text;
  }
}

export const clampReasonOf = (reason: unknown): ClampReason | null => (reason === 'cpu' || reason === 'bandwidth' || reason === 'other' ? reason : null);

const WIRE = /^(?:(?:cpu|bandwidth|other)(?:\/sw)?)?$/;
const MAX_BYTES = 32;
const KEEP_MS = 75_000;

/** The viewers' side: each sharer's clamp for 75 s after it was heard. */
export class ViewerClamps {
  private readonly bySharer = new Map<string, { text: string; until: number }>();

  /** A "sharePinch" payload; answers whether the view changed. */
  accept(sharer: string, payload: Uint8Array, now: number): boolean {
    if (payload.byteLength > MAX_BYTES) return false;
    const text = new TextDecoder().decode(payload);
    if (!WIRE.test(text)) return false;
    const before = this.bySharer.get(sharer)?.text ?? '';
    if (text === '') this.bySharer.delete(sharer);
    else this.bySharer.set(sharer, { text, until: now + KEEP_MS });
    return before !== text;
  }

  /** Drops the expired ones; answers whether any went. */
  expire(now: number): boolean {
    let changed = false;
    for (const [sharer, entry] of this.bySharer) {
      if (entry.until <= now) {
        this.bySharer.delete(sharer);
        changed = true;
      }
    }
    return changed;
  }

  view(): ReadonlyMap<string, string> {
    return new Map([...this.bySharer].map(([sharer, entry]) => [sharer, entry.text]));
  }
}
