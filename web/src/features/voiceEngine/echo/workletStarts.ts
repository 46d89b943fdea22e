// The echo guard's and the far-talk listener's worklets on the playback context: failed starts
// are retried at most three times per context, 30 s apart, and nodes are retired quietly.

export const START_ATTEMPTS = 3;
export const START_RETRY_MS = 30_000;

export class StartAttempts {
  private failures: { context: AudioContext; attempts: number; notBefore: number } | null = null;

  mayStart(context: AudioContext, now: number): boolean {
    const failures = this.failures?.context === context ? this.failures : null;
    return !failures || (failures.attempts < START_ATTEMPTS && now >= failures.notBefore);
  }

  /** Records a failed start; the number of attempts made on this context. */
  failed(context: AudioContext, now: number): number {
    const attempts = (this.failures?.context === context ? this.failures.attempts : 0) + 1;
    this.failures = { context, attempts, notBefore: now + START_RETRY_MS };
    return attempts;
  }

  succeeded(): void {
    this.failures = null;
  }
}

/** A measuring node the graph must pull: its output goes through a zero gain to the destination. */
export function pulledNode(context: AudioContext, name: string, options: AudioWorkletNodeOptions): { node: AudioWorkletNode; zero: GainNode } {
  const node = new AudioWorkletNode(context, name, options);
  const zero = context.createGain();
  zero.gain.value = 0;
  node.connect(zero).connect(context.destination);
  return { node, zero };
}

export function disconnectNode(node: AudioNode): void {
  try {
    node.disconnect();
  } catch {
    // Already disconnected.
  }
}
