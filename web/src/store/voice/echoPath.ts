// The store's side of the echo path of the chosen devices: the verdict it shows, the explicit
// measurement started from the voice settings, and the capture following a new verdict. The
// engine registers the probe when its module loads.
import { currentRoom } from './currentRoom';
import { loadVoiceRoom } from './roomSeam';
import { setVoice, voice } from './voiceCell';

export type EchoVerdict = 'echo' | 'clean' | 'uncertain';

export interface EchoProbe {
  measure(request?: { inputId?: string; outputId?: string; signal?: AbortSignal }): Promise<EchoVerdict>;
  /** The current pair's verdict, null when none is known. */
  verdict(): EchoVerdict | null;
  /** The echo cancellation the current pair calls for. */
  wanted(): boolean;
  automatic(): boolean;
}

let probe: EchoProbe | null = null;

/** Registers the engine's probe; the returned call unregisters it unless it was replaced meanwhile. */
export function provideEchoProbe(next: EchoProbe): () => void {
  probe = next;
  return () => {
    if (probe === next) probe = null;
  };
}

/** Shows the current pair's verdict; in automatic mode the live capture follows a changed one. */
export function refreshEchoVerdict(): void {
  if (!probe) return;
  const verdict = probe.verdict();
  const changed = verdict !== voice().echoVerdict;
  setVoice({ echoVerdict: verdict });
  if (changed && probe.automatic()) void currentRoom()?.setAudioConstraints({ echoCancellation: probe.wanted() });
}

/** Measures the chosen pair with noise bursts, loading the engine first when needed. */
export async function measureEchoPath(request: { inputId?: string; outputId?: string; signal?: AbortSignal } = {}): Promise<EchoVerdict> {
  setVoice({ echoMeasuring: true });
  try {
    if (!probe) await loadVoiceRoom().catch(() => null);
    if (!probe) return 'uncertain';
    const verdict = await probe.measure(request);
    refreshEchoVerdict();
    // A verdict the pair does not keep (an uncertain one) is still what the last check heard.
    if (voice().echoVerdict === null) setVoice({ echoVerdict: verdict });
    return verdict;
  } finally {
    setVoice({ echoMeasuring: false });
  }
}
