// The life of a native stream on the page (the screen's picture or its sound): stopped once, by a
// call or by the caller's abort; the cancellation its start steps race; the acknowledgement pacer and
// the watch timer every stop ends, before the stream's own release.
import type { AckPacer } from './ackPacer';

export class NativeStreamLife {
  stopped = false;
  pacer: AckPacer | null = null;
  watchTimer: ReturnType<typeof setInterval> | null = null;
  private stopping: Promise<void> | null = null;
  private settleCancel: () => void = () => undefined;
  /** Settles on the stop: the start's steps race it. */
  readonly cancelled = new Promise<void>((resolve) => (this.settleCancel = resolve));
  private readonly onAbort = () => void this.stop();

  constructor(
    private readonly signal: AbortSignal | undefined,
    private readonly release: () => Promise<void>,
  ) {
    signal?.addEventListener('abort', this.onAbort);
  }

  stop(): Promise<void> {
    if (this.stopping) return this.stopping;
    this.stopped = true;
    this.settleCancel();
    this.signal?.removeEventListener('abort', this.onAbort);
    this.pacer?.stop();
    if (this.watchTimer) clearInterval(this.watchTimer);
    this.stopping = this.release();
    return this.stopping;
  }
}
