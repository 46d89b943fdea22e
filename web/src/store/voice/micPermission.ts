// Whether the browser lets the page have the microphone, asked before a join until it was once
// found granted or unavailable: the permission query when it says "granted", else a short capture.
import { microphoneFailureText, type PermissionState } from '../../services/refusals/captureRefusalTexts';

export type MicPermission = { answer: 'granted' | 'unavailable' } | { answer: 'denied'; text: string };

const PROBE_LIMIT_MS = 15_000;
const NO_ACCESS = 'Нет доступа к микрофону';

let settled: MicPermission | null = null;

/** The browser's own answer for the microphone; "unknown" where it has no query or it throws. */
export async function microphonePermissionState(): Promise<PermissionState> {
  try {
    const status = await navigator.permissions.query({ name: 'microphone' as PermissionName });
    return status.state === 'granted' || status.state === 'denied' || status.state === 'prompt' ? status.state : 'unknown';
  } catch {
    return 'unknown';
  }
}

function probe(state: PermissionState): Promise<MicPermission> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve({ answer: 'unavailable' }), PROBE_LIMIT_MS);
    const done = (answer: MicPermission) => {
      clearTimeout(timer);
      resolve(answer);
    };
    let capture: Promise<MediaStream>;
    try {
      capture = navigator.mediaDevices.getUserMedia({ audio: true });
    } catch (error) {
      capture = Promise.reject(error);
    }
    capture.then(
      (stream) => {
        for (const track of stream.getTracks()) track.stop();
        done({ answer: 'granted' });
      },
      (error: unknown) => {
        const name = error instanceof Error ? error.name : '';
        if (name !== 'NotAllowedError' && name !== 'SecurityError') return done({ answer: 'unavailable' });
        const message = error instanceof Error ? error.message : '';
        done({ answer: 'denied', text: microphoneFailureText(name, message, true, state) ?? NO_ACCESS });
      },
    );
  });
}

/** The answer for this join; once granted or unavailable, later joins do not ask again. */
export async function checkMicPermission(): Promise<MicPermission> {
  if (settled) return settled;
  const state = await microphonePermissionState();
  const found = state === 'granted' ? ({ answer: 'granted' } as const) : await probe(state);
  if (found.answer !== 'denied') settled = found;
  return found;
}

export function resetMicPermission(): void {
  settled = null;
}
