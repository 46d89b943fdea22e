// What the call views ask of the room's cameras: whose pictures to receive, in which layer, and a
// fresh start for a camera whose picture stopped; the engine's video path follows these fields.
import { setVoice, voice } from './voiceCell';

export function setCamVisible(identities: readonly string[]): void {
  const current = voice().receivedCameras;
  if (current.length === identities.length && current.every((id, index) => id === identities[index])) return;
  setVoice({ receivedCameras: [...identities] });
}

export function setCamLayer(identity: string, layer: 0 | 1 | 2): void {
  if (voice().cameraLayers[identity] === layer) return;
  setVoice({ cameraLayers: { ...voice().cameraLayers, [identity]: layer } });
}

/** Counts one more restart wish for the identity's camera. */
export function переподключитьКамеру(identity: string): void {
  const asked = voice().cameraRetries;
  setVoice({ cameraRetries: { ...asked, [identity]: (asked[identity] ?? 0) + 1 } });
}
