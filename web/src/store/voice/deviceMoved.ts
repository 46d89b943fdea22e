// The native engine moved to another device by itself. A playout move the user did not ask back to
// ("returned") leaves the call on an output the echo path cannot name when no real output was
// chosen: the call's output counts as moved, so its echo verdict no longer holds.
import { readText } from './storedSettings';
import { setVoice } from './voiceCell';
import { STORAGE_KEYS } from '../../shared/storageKeys';

type Flow = 'playout' | 'recording';
type Why = 'default' | 'lost' | 'returned' | 'revive';

/** The chosen output is a real device id, not the system's default or communications alias. */
function outputKnown(): boolean {
  const id = readText(STORAGE_KEYS.outputDevice);
  return id !== null && id !== '' && id !== 'default' && id !== 'communications';
}

export function nativeDeviceMoved(flow: Flow, name: string, why: Why): void {
  console.info(`[натив-голос] устройство сменилось (${flow}, ${why}): ${name}`);
  if (flow === 'playout' && why !== 'returned' && !outputKnown()) setVoice({ echoOutputMoved: true });
}
