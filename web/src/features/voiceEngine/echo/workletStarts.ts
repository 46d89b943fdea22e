// The echo guard's and the far-talk listener's worklets on the playback context: failed starts
// are retried at most three times per context, 30 s apart, and nodes are retired quietly.

export const START_ATTEMPTS = 3;
export const START_RETRY_MS = 30_000;

interface Failures {
  context: AudioContext;
  attempts: number;
  notBefore: number;
}

export interface PulledStart<T> {
  load(): Promise<void>;
  /** Builds the running state on `pulled`, the node and the zero gain pulledNode made. */
  build(pulled: { node: AudioWorkletNode; zero: GainNode }): T;
  name: string;
  options: AudioWorkletNodeOptions;
  /** The playback context now: a start that finishes on another one is dropped. */
  current(): AudioContext | null;
  /** A failed start, with the attempts made on this context. */
  failed(attempts: number, error: unknown): void;
}

/** One worklet node's starts: one at a time, and failed ones retried as the header says. */
export class WorkletStarts {
  private starting = false;
  private failures: Failures | null = null;

  constructor(private readonly now: () => number) {}

  /** Starts the node on `context`; answers its running state, or null when none was started. */
  async start<T>(context: AudioContext, how: PulledStart<T>): Promise<T | null> {
    if (this.starting || !this.mayStart(context)) return null;
    this.starting = true;
    try {
      await how.load();
      const pulled = pulledNode(context, how.name, how.options);
      const running = how.build(pulled);
      if (how.current() !== context) {
        disconnectNode(pulled.node);
        disconnectNode(pulled.zero);
        return null;
      }
      this.failures = null;
      return running;
    } catch (error) {
      how.failed(this.failed(context), error);
      return null;
    } finally {
      this.starting = false;
    }
  }

  private mayStart(context: AudioContext): boolean {
    const failures = this.failures?.context === context ? this.failures : null;
    return !failures || (failures.attempts < START_ATTEMPTS && this.now() >= failures.notBefore);
  }

  private failed(context: AudioContext): number {
    const attempts = (this.failures?.context === context ? this.failures.attempts : 0) + 1;
    this.failures = { context, attempts, notBefore: this.now() + START_RETRY_MS };
    return attempts;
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
