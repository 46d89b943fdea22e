// Who speaks by the meters: a level above the speech floor marks a person loud, and a person keeps
// speaking for a short while after the last loud moment so that gaps between words do not flicker.

export const SPEAKING_RMS = 0.012;
export const SPEAKING_HOLD_MS = 350;

/** The RMS of an analyser's time-domain bytes, each (b − 128) / 128. */
export function rmsOfBytes(bytes: Uint8Array): number {
  if (bytes.length === 0) return 0;
  let sum = 0;
  for (const byte of bytes) {
    const sample = (byte - 128) / 128;
    sum += sample * sample;
  }
  return Math.sqrt(sum / bytes.length);
}

export class SpeakingFlags {
  private readonly lastLoud = new Map<string, number>();
  private readonly speaking = new Set<string>();

  /** Takes one level; answers whether the person's speaking flag changed. */
  observe(identity: string, level: number, now: number): boolean {
    if (level > SPEAKING_RMS) this.lastLoud.set(identity, now);
    const loudAt = this.lastLoud.get(identity);
    const speaks = loudAt !== undefined && now - loudAt < SPEAKING_HOLD_MS;
    if (speaks === this.speaking.has(identity)) return false;
    if (speaks) this.speaking.add(identity);
    else this.speaking.delete(identity);
    return true;
  }

  isSpeaking(identity: string): boolean {
    return this.speaking.has(identity);
  }

  /** Forgets a person; answers whether they were speaking. */
  forget(identity: string): boolean {
    this.lastLoud.delete(identity);
    return this.speaking.delete(identity);
  }

  /** Forgets every loud moment and flag; answers whether anyone was speaking. */
  clear(): boolean {
    const anyone = this.speaking.size > 0;
    this.lastLoud.clear();
    this.speaking.clear();
    return anyone;
  }
}
