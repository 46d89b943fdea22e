// The camera send note of the call's published camera, read while somebody shows it.
import { cameraEngine } from './cameraSeam';
import { currentRoom } from './currentRoom';

/** Tells `callback` the note (null without a published camera) every 2000 ms; the returned call stops it. */
export function watchCameraSendNote(callback: (note: string | null) => void): () => void {
  const engine = cameraEngine();
  if (!engine) return () => undefined;
  return engine.watchSendStats(async () => {
    const room = currentRoom();
    return room ? ((await engine.of(room)?.cameraSendNote()) ?? null) : null;
  }, callback);
}
