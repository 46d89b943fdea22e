// What the shell says of its native sound, asked once per page; a failed question is asked again.
import { shellCommands } from '../../../services/bridge/nativeBridge';

export interface NativeCapabilities {
  system_reference: boolean;
  echo_watch: boolean;
  deepfilter: boolean;
  voice_safe_receive_levels_v1: boolean;
  sfu_hosts: string[] | null;
}

const FLAGS = ['system_reference', 'echo_watch', 'deepfilter', 'voice_safe_receive_levels_v1'] as const;

let supported: Promise<boolean> | null = null;
let capabilities: Promise<NativeCapabilities> | null = null;

const isHost = (item: unknown): item is string => typeof item === 'string' && item !== '' && item.length <= 253;

/** The reply reduced to what the page reads; each flag true only when exactly true. */
export function reduceCapabilities(reply: unknown): NativeCapabilities {
  const record = reply !== null && typeof reply === 'object' && !Array.isArray(reply) ? (reply as Record<string, unknown>) : {};
  const hosts = record.sfu_hosts;
  const reduced = Object.fromEntries(FLAGS.map((flag) => [flag, record[flag] === true])) as Omit<NativeCapabilities, 'sfu_hosts'>;
  return { ...reduced, sfu_hosts: Array.isArray(hosts) && hosts.length >= 1 && hosts.length <= 16 && hosts.every(isHost) ? [...hosts] : null };
}

function cached<T>(get: () => Promise<T> | null, set: (value: Promise<T> | null) => void, ask: () => Promise<T>): Promise<T> {
  const known = get();
  if (known) return known;
  const flight = ask();
  set(flight);
  flight.catch(() => {
    if (get() === flight) set(null);
  });
  return flight;
}

export function nativeVoiceSupported(): Promise<boolean> {
  const commands = shellCommands();
  if (!commands) return Promise.resolve(false);
  return cached(
    () => supported,
    (value) => (supported = value),
    () => commands.invoke('native_voice_supported').then((reply) => reply === true),
  );
}

export function nativeVoiceCapabilities(): Promise<NativeCapabilities | null> {
  const commands = shellCommands();
  if (!commands) return Promise.resolve(null);
  return cached(
    () => capabilities,
    (value) => (capabilities = value),
    () => commands.invoke('native_voice_capabilities').then(reduceCapabilities),
  );
}

/** For tests: a fresh page. */
export function forgetNativeCapabilities(): void {
  supported = null;
  capabilities = null;
}
