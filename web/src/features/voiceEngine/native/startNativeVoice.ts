// Raising a native session: the stream listened to before the start, the start's refusals read,
// its reply checked, then heartbeats and the handle. One start (or check) at a time.
import { z } from 'zod';
import { refusalText, shellCommands, shellEvents, type Unlisten } from '../../../services/bridge/nativeBridge';
import { ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН } from '../../../services/refusals/mediaRefusalTexts';
import { NativeVoiceFailed, NativeVoicePhysicalUnconfirmed } from './errors';
import type { NativeVoiceEvent } from './eventPayload';
import { eventStream } from './eventStream';
import { startHeartbeats, type TickerFactory } from './heartbeat';
import { physicalStateClean } from './physicalCheck';
import { sessionHandle, type NativeSessionHandle } from './sessionHandle';
import type { NativeStartArgs } from './startArgs';
import { underStartLock } from './startLock';

export const START_CANCELLED = 'Подключение звука отменено';
export const STARTUP_TRANSPORT_FAILED = 'native voice startup event transport failed';
const CLOSED_PREFIX = 'NATIVE_VOICE_CLOSED:';
const CLOSED_MAX = 4096;
const PHYSICAL_UNCONFIRMED = 'NATIVE_VOICE_PHYSICAL_UNCONFIRMED';

const startReplySchema = z.looseObject({
  session: z.number().int().min(1).max(Number.MAX_SAFE_INTEGER),
  session_commands: z.unknown().optional(),
  identity: z.string().max(128),
  recording_device: z.string().max(1024),
  playout_device: z.string().max(1024),
  aec: z.string().max(64).optional(),
});

export interface StartOptions {
  /** False once the join that asked is no longer the current one. */
  current(): boolean;
  onEvent(event: NativeVoiceEvent): void;
  ticker?: TickerFactory;
}

/** The failure a refused start stands for. */
async function refusedStart(error: unknown): Promise<NativeVoiceFailed> {
  const text = refusalText(error);
  if (text.startsWith(CLOSED_PREFIX) && text.length <= CLOSED_MAX) return new NativeVoiceFailed(text.slice(CLOSED_PREFIX.length));
  if (!text.includes(PHYSICAL_UNCONFIRMED) && (await physicalStateClean())) return new NativeVoiceFailed(ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН);
  return new NativeVoicePhysicalUnconfirmed();
}

/** The running session's handle; null without the shell's command interface. */
export function startNativeVoice(args: NativeStartArgs, options: StartOptions): Promise<NativeSessionHandle | null> {
  return underStartLock(async () => {
    if (!options.current()) throw new DOMException(START_CANCELLED, 'AbortError');
    const commands = shellCommands();
    if (!commands) return null;
    const events = shellEvents();
    if (!events) throw new NativeVoicePhysicalUnconfirmed();

    let handle: NativeSessionHandle | null = null;
    let stopHeartbeats = () => undefined as void;
    const stream = eventStream({
      acknowledge: (ack) => commands.invoke('native_voice_event_ack', ack),
      deliver: options.onEvent,
      onTransportLost: () => {
        stream.end();
        void handle?.остановить();
      },
    });
    let unlisten: Unlisten;
    try {
      unlisten = await events.listen('native-voice', (payload) => stream.take(payload));
    } catch {
      throw new NativeVoicePhysicalUnconfirmed();
    }
    const closeStream = () => {
      stream.close();
      stopHeartbeats();
      unlisten();
    };

    let reply: unknown;
    try {
      reply = await commands.invoke('native_voice_start', { args });
    } catch (error) {
      closeStream();
      throw await refusedStart(error);
    }
    const checked = startReplySchema.safeParse(reply);
    if (!checked.success) {
      closeStream();
      throw new NativeVoicePhysicalUnconfirmed();
    }
    const started = sessionHandle({ commands, reply: { ...checked.data, session_commands: checked.data.session_commands === true }, onClosing: closeStream });
    if (stream.overflowed() || stream.ackFailed()) {
      throw (await started.остановитьПодтверждённо()) ? new NativeVoiceFailed(STARTUP_TRANSPORT_FAILED) : new NativeVoicePhysicalUnconfirmed();
    }
    handle = started;
    stream.started(started.session);
    stopHeartbeats = startHeartbeats({
      send: (slow) => commands.invoke('native_voice_heartbeat', { session: started.session, slow }),
      onDead: () => {
        stream.end();
        void started.остановить();
      },
      ticker: options.ticker,
    });
    return started;
  });
}
