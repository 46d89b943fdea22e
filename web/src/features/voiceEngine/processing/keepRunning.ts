// An audio context that the browser suspends (a device change, a background tab) is resumed, once
// per context, so the microphone graph never stops being pulled.

const kept = new WeakSet<BaseAudioContext>();

export function keepContextRunning(context: AudioContext): void {
  if (kept.has(context)) return;
  kept.add(context);
  context.addEventListener('statechange', () => {
    if (context.state === 'suspended') context.resume().catch(() => undefined);
  });
}
