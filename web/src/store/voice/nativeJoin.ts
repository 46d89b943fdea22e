// The native engine's part of a join: whether to ask the grant for the audio leg, and what a
// failure of the native sound at join time does to the call.
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { текстОтказаНативногоЗвука } from '../../services/refusals/mediaRefusalTexts';
import { serviceToast } from '../view';
import { armCaptureLatch, captureLatchArmed, captureLatchRemovable, releaseCaptureLatch, retirementInFlight } from './captureLatch';
import { endLadder } from './ladder';
import { leave } from './leave';
import { loadNativeVoice, type NativeVoiceSeam } from './roomSeam';

const TITLE = 'Голосовой канал';
export const NATIVE_CONNECT_LIMIT_MS = 60_000;

export interface NativePlan {
  seam: NativeVoiceSeam;
  sfuHosts: readonly string[] | null;
}

/** The native engine carries the next call when the engine module chooses it (desktop shell only). */
export async function nativePlan(): Promise<NativePlan | null> {
  if (!isDesktopShell()) return null;
  const seam = await loadNativeVoice();
  const chosen = await seam?.choose().catch(() => null);
  return seam && chosen ? { seam, sfuHosts: chosen.sfuHosts } : null;
}

/** An armed latch that a clean physical state may release (desktop shell, removable, nothing retiring). */
export async function tryReleaseCaptureLatch(): Promise<void> {
  if (!captureLatchArmed() || !captureLatchRemovable() || retirementInFlight() || !isDesktopShell()) return;
  const seam = await loadNativeVoice();
  if (seam && (await seam.physicallyClean().catch(() => false))) releaseCaptureLatch();
}

type NativeFailureKind = 'busy' | 'no-fallback' | 'fallback';

/** The native failure classes by name (the engine module is not imported by the store). */
export function nativeFailureKind(error: unknown): NativeFailureKind | null {
  if (!(error instanceof Error)) return null;
  if (error.name === 'NativeVoiceBusy') return 'busy';
  if (error.name === 'NativeVoicePhysicalUnconfirmed') return 'no-fallback';
  return error.name === 'NativeVoiceFailed' ? 'fallback' : null;
}

/** A join the native sound failed: left with the text, or (when the page engine may carry it) joined again on the next turn. */
export function nativeJoinFailed(kind: NativeFailureKind, error: Error, rejoinWithPage: () => void): void {
  if (kind === 'busy') {
    endLadder();
    void leave({ by: 'native' });
    serviceToast('native-voice:busy', TITLE, error.message);
    return;
  }
  if (kind === 'no-fallback') {
    armCaptureLatch(true);
    endLadder();
    void leave({ by: 'native' });
    serviceToast('native-voice:recovery', TITLE, error.message);
    return;
  }
  serviceToast('native-voice:вход', TITLE, текстОтказаНативногоЗвука('вход', error.message));
  setTimeout(rejoinWithPage, 0);
}
