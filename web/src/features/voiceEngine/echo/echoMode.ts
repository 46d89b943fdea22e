// The user's echo cancellation setting ("quoval_audio_ec"): absent is automatic, "0" off, else on.

export type EchoMode = 'auto' | 'on' | 'off';

export function echoMode(): EchoMode {
  let stored: string | null;
  try {
    stored = localStorage.getItem('quoval_audio_ec');
  } catch {
    stored = null;
  }
  return stored === null ? 'auto' : stored === '0' ? 'off' : 'on';
}
