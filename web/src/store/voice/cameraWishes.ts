// What the call views ask of the room's cameras: whose pictures to receive, in which layer, and a
// fresh start for a camera whose picture stopped; the engine's video path follows these fields.
import { setVoice, voice } from './voiceCell';

export function setCamVisible(identities: readonly string[]): void {
  const current = voice().камерыПриёма;
  if (current.length === identities.length && current.every((id, index) => id === identities[index])) return;
  setVoice({ камерыПриёма: [...identities] });
}

export function setCamLayer(identity: string, layer: 0 | 1 | 2): void {
  if (voice().слоиКамер[identity] === layer) return;
  setVoice({ слоиКамер: { ...voice().слоиКамер, [identity]: layer } });
}

/** Counts one more restart wish for the identity's camera. */
export function переподключитьКамеру(identity: string): void {
  const asked = voice().перезапросыКамер;
  setVoice({ перезапросыКамер: { ...asked, [identity]: (asked[identity] ?? 0) + 1 } });
}
