// The store's side of the echo path of the chosen devices: the verdict it shows, the explicit
// measurement started from the voice settings, and the capture following a new verdict.
import { measureEchoPath as measure, type MeasureRequest } from '../../features/voiceEngine/echo/echoMeasurement';
import { echoMode } from '../../features/voiceEngine/echo/echoMode';
import { echoCancellationWanted, verdictFor } from '../../features/voiceEngine/echo/echoPaths';
import type { EchoVerdict } from '../../features/voiceEngine/echo/echoStore';
import { currentRoom } from './currentRoom';
import { setVoice, voice } from './voiceCell';

/** Shows the current pair's verdict; in automatic mode the live capture follows it. */
export function refreshEchoVerdict(): void {
  const verdict = verdictFor();
  const changed = verdict !== voice().echoVerdict;
  setVoice({ echoVerdict: verdict });
  if (changed && echoMode() === 'auto') void currentRoom()?.setAudioConstraints({ echoCancellation: echoCancellationWanted() });
}

/** Measures the chosen pair with noise bursts; one measurement at a time. */
export async function measureEchoPath(request: MeasureRequest = {}): Promise<EchoVerdict> {
  setVoice({ echoMeasuring: true });
  try {
    const verdict = await measure(request);
    refreshEchoVerdict();
    return verdict;
  } finally {
    setVoice({ echoMeasuring: false });
  }
}
