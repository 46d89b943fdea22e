// What the engine does once per page in the desktop shell: ask what the native sound can do, and
// end any session an earlier page left behind (under the start lock, so no start of ours is hit).
import { shellCommands } from '../../../services/bridge/nativeBridge';
import { nativeVoiceCapabilities, nativeVoiceSupported } from './capabilities';
import { underStartLock } from './startLock';

export function nativeVoiceAtPageStart(): void {
  const commands = shellCommands();
  if (!commands) return;
  void nativeVoiceSupported().catch(() => undefined);
  void nativeVoiceCapabilities().catch(() => undefined);
  void underStartLock(() => commands.invoke('native_voice_stop', { session: null })).catch(() => undefined);
}
