// The one voice store, reachable from the modules of its actions without importing the store's
// own module (which imports them).
import type { StoreApi } from 'zustand';
import type { VoiceState } from './useVoice';

let store: StoreApi<VoiceState> | null = null;

export function bindVoiceStore(next: StoreApi<VoiceState>): void {
  store = next;
}

const bound = (): StoreApi<VoiceState> => {
  if (!store) throw new Error('voice store used before it was made');
  return store;
};

export const voice = (): VoiceState => bound().getState();
export const setVoice = (patch: Partial<VoiceState>): void => bound().setState(patch);
export const subscribeVoice = (listener: (state: VoiceState, previous: VoiceState) => void): (() => void) => bound().subscribe(listener);
