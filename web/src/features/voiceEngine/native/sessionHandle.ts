// One running native session as the page drives it: its setters with their time limits, its
// statistics and its single stop.
import { refusalText, type ShellCommands } from '../../../services/bridge/nativeBridge';
import type { NativeCommand } from '../../../services/bridge/nativeNames';
import { NativeVoicePhysicalUnconfirmed } from './errors';
import type { MicSettings } from './startArgs';
import { answerWithin } from './timeLimit';

const COMMAND_MS = 2000;
const DEVICES_MS = 8000;
const SESSION_CHANGED = 'сеанс сменился';
const STOP_RESULTS: readonly string[] = ['Clean', 'Detached', 'AlreadyGone'];

export type StopResult = 'Clean' | 'Detached' | 'AlreadyGone' | 'ошибка';

export interface NativeStartReply {
  session: number;
  session_commands?: boolean;
  identity: string;
  recording_device: string;
  playout_device: string;
  aec?: string;
}

export interface NativeSessionHandle {
  readonly session: number;
  readonly сеансовыеКоманды: boolean;
  readonly identity: string;
  readonly recordingDevice: string;
  readonly playoutDevice: string;
  readonly aec: string;
  микрофон(enabled: boolean): Promise<void>;
  гейт(open: boolean): Promise<void>;
  /** Push-to-talk following with this release delay; null switches it off. */
  рация(releaseMs: number | null): Promise<void>;
  устройства(recording: string | null, playout: string | null): Promise<void>;
  оглохнуть(deafened: boolean): Promise<void>;
  громкость(identity: string, volume: number): Promise<void>;
  громкостьПоказа(identity: string, volume: number): Promise<void>;
  обработка(settings: MicSettings): Promise<void>;
  приборы(every: number): Promise<void>;
  показания(): Promise<unknown>;
  остановить(): Promise<StopResult>;
  остановитьПодтверждённо(): Promise<boolean>;
  выводОсвобождён(): boolean;
  /** Whether the session is being closed (nothing more is delivered). */
  closing(): boolean;
}

export interface HandleParts {
  commands: ShellCommands;
  reply: NativeStartReply;
  /** Marks the session closing: events stop, heartbeats stop, the listener goes. */
  onClosing(): void;
}

export function sessionHandle({ commands, reply, onClosing }: HandleParts): NativeSessionHandle {
  const session = reply.session;
  let closing = false;
  let stopFlight: Promise<StopResult> | null = null;
  let stopResult: StopResult | null = null;

  const run = async (command: NativeCommand, extra: Record<string, unknown>, ms = COMMAND_MS): Promise<unknown> => {
    if (closing) throw new Error(SESSION_CHANGED);
    let answer: unknown;
    try {
      answer = await answerWithin(commands.invoke(command, { session, ...extra }), ms, () => new NativeVoicePhysicalUnconfirmed());
    } catch (error) {
      throw error instanceof Error ? error : new Error(refusalText(error));
    }
    if (closing) throw new Error(SESSION_CHANGED);
    return answer;
  };
  const set = (command: NativeCommand, extra: Record<string, unknown>, ms?: number) => run(command, extra, ms).then(() => undefined);

  const stop = (): Promise<StopResult> => {
    if (!closing) {
      closing = true;
      onClosing();
    }
    stopFlight ??= answerWithin(commands.invoke('native_voice_stop', { session }), COMMAND_MS, () => new Error('no answer')).then(
      (answer) => (typeof answer === 'string' && STOP_RESULTS.includes(answer) ? (answer as StopResult) : 'ошибка'),
      () => 'ошибка' as const,
    ).then((result) => {
      stopResult = result;
      return result;
    });
    return stopFlight;
  };

  return {
    session,
    сеансовыеКоманды: reply.session_commands === true,
    identity: reply.identity,
    recordingDevice: reply.recording_device,
    playoutDevice: reply.playout_device,
    aec: reply.aec ?? '',
    микрофон: (enabled) => set('native_voice_set_mic', { enabled }),
    гейт: (open) => set('native_voice_set_gate', { open }),
    рация: (releaseMs) => set('native_voice_ptt_follow', releaseMs === null ? {} : { releaseMs: Math.max(0, Math.round(releaseMs)) }),
    устройства: (recording, playout) => set('native_voice_set_devices', { recording, playout }, DEVICES_MS),
    оглохнуть: (deafened) => set('native_voice_set_deafen', { deafened }),
    громкость: (identity, volume) => set('native_voice_set_peer_volume', { identity, volume }),
    громкостьПоказа: (identity, volume) => set('native_voice_set_screen_volume', { identity, volume }),
    обработка: (settings) => set('native_voice_set_processing', { settings }),
    приборы: (every) => set('native_voice_set_meters', { every: Math.round(every) }),
    показания: () => run('native_voice_stats', {}).catch(() => null),
    остановить: stop,
    остановитьПодтверждённо: () => stop().then((result) => result === 'Clean'),
    выводОсвобождён: () => stopResult === 'Clean',
    closing: () => closing,
  };
}
