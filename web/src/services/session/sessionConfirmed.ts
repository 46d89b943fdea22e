// Subsystems that follow the signed-in session (push, for one) register here; the session store
// tells them each time the service confirms the session, with a check that stays true while it lasts.
type Listener = (current: () => boolean) => void;

const listeners = new Set<Listener>();

export function onSessionConfirmed(listener: Listener): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

export function sessionConfirmed(current: () => boolean): void {
  for (const listener of listeners) listener(current);
}
