// Whether the published microphone's first encoding carries anything. A mute stops the encoding
// only once it has lasted 400 ms, so the end of a word still goes out; unmuting starts it at once.
// A gate closed without a mute keeps the encoding running: the processor sends silence then.

export const QUIET_HANG_MS = 400;

export interface TransmitInputs {
  /** The user muted and the microphone publication is muted. */
  muted: boolean;
  /** The gate is open and the processor does not report silence. */
  sounding: boolean;
}

interface SenderWrite {
  wanted: boolean;
  written: boolean | null;
  pending: boolean;
}

export class TransmitGate {
  private quietSince: number | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private readonly writes = new WeakMap<RTCRtpSender, SenderWrite>();

  constructor(
    private readonly sender: () => RTCRtpSender | null,
    private readonly inputs: () => TransmitInputs,
  ) {}

  /** Since when the transmitted sound has been closed or silent, or null while it sounds. */
  quietSinceMs(): number | null {
    return this.quietSince;
  }

  updateQuiet(): void {
    if (this.inputs().sounding) this.quietSince = null;
    else this.quietSince ??= performance.now();
    this.syncTransmit();
  }

  syncTransmit(): void {
    this.cancelTimer();
    const { muted } = this.inputs();
    const quietFor = this.quietSince === null ? 0 : performance.now() - this.quietSince;
    const off = muted && this.quietSince !== null && quietFor >= QUIET_HANG_MS;
    if (muted && this.quietSince !== null && !off) this.timer = setTimeout(() => this.syncTransmit(), QUIET_HANG_MS - quietFor);
    const sender = this.sender();
    if (sender) void this.applyTransmit(sender, !off);
  }

  stop(): void {
    this.cancelTimer();
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Writes to one sender are coalesced: one in flight, looping until the latest wish is written. */
  private async applyTransmit(sender: RTCRtpSender, on: boolean): Promise<void> {
    let write = this.writes.get(sender);
    if (!write) {
      write = { wanted: on, written: null, pending: false };
      this.writes.set(sender, write);
    }
    write.wanted = on;
    if (write.pending) return;
    write.pending = true;
    try {
      while (write.written !== write.wanted && this.sender() === sender) {
        const wish = write.wanted;
        try {
          const parameters = sender.getParameters();
          const first = parameters.encodings?.[0];
          if (!first) break;
          if (first.active !== wish) {
            first.active = wish;
            await sender.setParameters(parameters);
          }
          write.written = wish;
        } catch (error) {
          console.warn('[mic] не удалось переключить отправку микрофона:', error);
          // Retried only when the wish changed meanwhile.
          if (write.wanted === wish) break;
        }
      }
    } finally {
      write.pending = false;
    }
  }
}
