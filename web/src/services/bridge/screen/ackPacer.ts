// Acknowledgements of a native stream: the shell hears `{parsed, requestId}` whenever two or more
// messages are unacknowledged and at least once a second, with one acknowledgement in flight.
import { invoke } from '../nativeBridge';

const TICK_MS = 60;
const IDLE_MS = 1000;

export interface AckPacerOptions {
  command: 'screen_capture_ack' | 'screen_audio_ack';
  requestId: string;
  /** What the page has taken so far. */
  count(): number;
  /** False once the stream stopped or its consumer was replaced. */
  live(): boolean;
  onSent?(count: number): void;
  onSettled?(ok: boolean, count: number): void;
}

export interface AckPacer {
  /** Acknowledges at once when two or more are waiting. */
  nudge(): void;
  stop(): void;
}

export function startAckPacer(options: AckPacerOptions): AckPacer {
  let acknowledged = 0;
  let inFlight = false;
  let lastAttempt = -Infinity;
  let stopped = false;

  const acknowledge = () => {
    if (stopped || inFlight || !options.live()) return;
    const count = options.count();
    const now = Date.now();
    if (count === acknowledged && now - lastAttempt < IDLE_MS) return;
    inFlight = true;
    lastAttempt = now;
    options.onSent?.(count);
    invoke(options.command, { parsed: count, requestId: options.requestId }).then(
      () => {
        inFlight = false;
        options.onSettled?.(true, count);
        if (stopped || !options.live()) return;
        acknowledged = Math.max(acknowledged, count);
        if (options.count() - acknowledged >= 2) acknowledge();
      },
      () => {
        inFlight = false;
        options.onSettled?.(false, count);
      },
    );
  };
  const timer = setInterval(acknowledge, TICK_MS);
  return {
    nudge: () => {
      if (options.count() - acknowledged >= 2) acknowledge();
    },
    stop: () => {
      stopped = true;
      clearInterval(timer);
    },
  };
}
