// The one voice store, reachable from the modules of its actions without importing the store's
// own module (which imports them). They read and write its fields only, so the cell knows nothing
// of the actions.
import type { VoiceFields } from './state';

interface VoiceFieldStore {
  getState(): VoiceFields;
  setState(patch: Partial<VoiceFields>): void;
  subscribe(listener: (state: VoiceFields, previous: VoiceFields) => void): () => void;
}

let store: VoiceFieldStore | null = null;

export function bindVoiceStore(next: VoiceFieldStore): void {
  store = next;
}

const bound = (): VoiceFieldStore => {
  if (!store) throw new Error('voice store used before it was made');
  return store;
};

export const voice = (): VoiceFields => bound().getState();
export const setVoice = (patch: Partial<VoiceFields>): void => bound().setState(patch);
export const subscribeVoice = (listener: (state: VoiceFields, previous: VoiceFields) => void): (() => void) => bound().subscribe(listener);
