// The "native-voice" stream of one start: every readable payload acknowledged, only valid ones
// kept; until the start answers they wait in a buffer of 64, afterwards only the started
// session's are delivered, and nothing once "ended" was delivered or the session is closing.
import { acknowledger, type Ack } from './acknowledger';
import { checkNativePayload, type NativeVoiceEvent } from './eventPayload';

const BUFFER = 64;

export interface EventStream {
  /** Receives one raw payload of the event. */
  take(payload: unknown): void;
  /** The start answered with this session: buffered events of it go out on the next turn. */
  started(session: number): void;
  /** Nothing more is delivered. */
  close(): void;
  overflowed(): boolean;
  ackFailed(): boolean;
  /** Delivers an "ended" of the session (when the page itself decided it ended). */
  end(): void;
}

export interface StreamOptions {
  acknowledge(ack: Ack): Promise<unknown>;
  deliver(event: NativeVoiceEvent): void;
  /** An acknowledgement failed after the start: the session has to go. */
  onTransportLost(): void;
}

export function eventStream(options: StreamOptions): EventStream {
  let session: number | null = null;
  let closed = false;
  let ended = false;
  let overflow = false;
  const buffer: NativeVoiceEvent[] = [];
  // Between the start's answer and the next turn, later events queue behind the buffered ones.
  let flushing = false;

  const deliver = (event: NativeVoiceEvent) => {
    if (closed || ended || event.session !== session) return;
    if (event.вид === 'ended') ended = true;
    try {
      options.deliver(event);
    } catch (error) {
      console.warn('[натив-голос] событие не обработалось:', error);
    }
  };

  const acks = acknowledger(options.acknowledge, () => {
    if (session !== null && !closed) options.onTransportLost();
  });

  return {
    take(payload) {
      const checked = checkNativePayload(payload);
      if (checked.ack) acks.acknowledge(checked.ack);
      const event = checked.event;
      if (!event) return;
      if (session !== null && !flushing) deliver(event);
      else if (session !== null || buffer.length < BUFFER) buffer.push(event);
      else overflow = true;
    },
    started(started) {
      session = started;
      flushing = true;
      setTimeout(() => {
        flushing = false;
        for (const event of buffer.splice(0)) deliver(event);
      }, 0);
    },
    close: () => void (closed = true),
    overflowed: () => overflow,
    ackFailed: () => acks.failed(),
    end() {
      if (session !== null) deliver({ session, вид: 'ended' });
    },
  };
}
