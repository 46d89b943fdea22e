// What an update must not interrupt: a call (or one being joined), a shared screen or its picker,
// the camera, a microphone path in use.
import { useVoice, type VoiceState } from '../../store/voice';

export const isBusy = (state: VoiceState = useVoice.getState()): boolean =>
  state.connected || state.connecting || state.screenSharing || state.screenPicker || state.camOn || state.micPath !== 'none';

/** Calls `change` on every voice-store change; returns the stop function. */
export const watchBusy = (change: () => void): (() => void) => useVoice.subscribe(change);
