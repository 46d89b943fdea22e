// What the browser offers a screen capture: own-audio exclusion, the page's own capture handle,
// and which refusals are the sound's alone.
export const OWN_HANDLE = 'quorin-own-audio-v1';

export type Surface = 'monitor' | 'window' | 'browser';

export function restrictOwnAudioSupported(): boolean {
  try {
    return (navigator.mediaDevices.getSupportedConstraints() as Record<string, boolean | undefined>).restrictOwnAudio === true;
  } catch {
    return false;
  }
}

/** Lets a capture of this page recognise it; declared once where the browser offers it. */
export function declareOwnCaptureHandle(origins: readonly string[]): void {
  const devices = navigator.mediaDevices as MediaDevices & { setCaptureHandleConfig?: (config: unknown) => void };
  try {
    devices.setCaptureHandleConfig?.({ handle: OWN_HANDLE, exposeOrigin: false, permittedOrigins: [...new Set([...origins, location.origin])] });
  } catch {
    // Not offered here: a capture of the page is then recognised by nothing.
  }
}

export function showsOwnPage(track: MediaStreamTrack): boolean {
  try {
    const handle = (track as MediaStreamTrack & { getCaptureHandle?: () => { handle?: string } | null }).getCaptureHandle?.();
    return handle?.handle === OWN_HANDLE;
  } catch {
    return false;
  }
}

export function surfaceOf(track: MediaStreamTrack): Surface | null {
  const surface = (track.getSettings() as MediaTrackSettings & { displaySurface?: string }).displaySurface;
  return surface === 'monitor' || surface === 'window' || surface === 'browser' ? surface : null;
}

export const confirmsRestrictOwnAudio = (track: MediaStreamTrack): boolean => (track.getSettings() as Record<string, unknown>).restrictOwnAudio === true;

/** A refusal caused by the sound alone, so that the picture may be tried again without it. */
export function isSoundError(error: unknown): boolean {
  if (!(error instanceof Error)) return false;
  const message = error.message ?? '';
  if (error.name === 'TypeError') return message.includes('constraint');
  if (error.name === 'OverconstrainedError') {
    const constraint = (error as Error & { constraint?: string }).constraint ?? '';
    return constraint === '' || constraint.includes('audio');
  }
  if (error.name === 'NotReadableError') return !message.includes('video');
  return false;
}
