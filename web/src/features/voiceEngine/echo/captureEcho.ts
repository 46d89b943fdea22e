// Making the browser's capture follow the echo cancellation the device pair calls for: in
// automatic mode the applied setting is checked against the decision, and the capture is taken
// again (at most twice) when the browser kept the other one.
import { within } from '../stageLimit';
import { echoMode } from './echoMode';
import { echoCancellationWantedForCapture, refreshDefaults, type CaptureSettings } from './echoPaths';

export const RECONCILE_PASSES = 3;
const ALIAS_MS = 3_000;

export interface ReconcileDeps {
  /** The capture as it is now; the reconcile follows the track across its restarts. */
  raw(): MediaStreamTrack | null;
  /** Still the capture this reconcile is for (the live, joining, republished or prepared one). */
  isCurrent(): boolean;
  /** The current output device, "" for the default. */
  output(): string;
  releaseRawHold(): Promise<void>;
  /** A fresh capture with the capture profile on its current device. */
  restart(): Promise<void>;
  refreshAliases?(isCurrent: () => boolean): Promise<void>;
}

const aliasOrEmpty = (id: string | undefined) => !id || id === 'default' || id === 'communications';

function appliedMatches(raw: MediaStreamTrack, wanted: boolean): boolean {
  const applied = (raw.getSettings() as { echoCancellation?: boolean | string }).echoCancellation;
  if (applied === undefined) {
    const asked = (raw.getConstraints() as { echoCancellation?: unknown }).echoCancellation;
    const value = typeof asked === 'object' && asked !== null ? ((asked as { exact?: unknown; ideal?: unknown }).exact ?? (asked as { ideal?: unknown }).ideal) : asked;
    return value === wanted;
  }
  return (applied !== false) === wanted;
}

export async function reconcileCaptureEcho(deps: ReconcileDeps): Promise<void> {
  if (echoMode() !== 'auto') return;
  for (let pass = 1; pass <= RECONCILE_PASSES; pass += 1) {
    const raw = deps.raw();
    if (!raw || raw.readyState === 'ended' || !deps.isCurrent()) throw new DOMException('Захват микрофона завершён', 'NotReadableError');
    const settings = raw.getSettings() as CaptureSettings;
    if (aliasOrEmpty(settings.deviceId) || aliasOrEmpty(deps.output())) {
      try {
        await within((deps.refreshAliases ?? refreshDefaults)(deps.isCurrent), ALIAS_MS, 'определение устройств фактического микрофона');
      } catch (error) {
        if (error instanceof Error && error.message.includes('не ответило')) throw error;
      }
      if (deps.raw() !== raw || !deps.isCurrent()) throw new DOMException('Захват микрофона сменился', 'AbortError');
    }
    const wanted = echoCancellationWantedForCapture(settings, deps.output());
    if (appliedMatches(raw, wanted)) return;
    if (pass === RECONCILE_PASSES) break;
    await deps.releaseRawHold();
    await deps.restart();
  }
  throw new DOMException('Эхоподавление не применилось к фактическому микрофону', 'NotReadableError');
}
