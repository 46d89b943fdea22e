// The incoming and outgoing ring: a loop through the bus, or one soft ring during a call.
import { play, deafenedSounds, inCall } from './player';
import { alignRingAnimations, setRingAnchor, type RingDirection } from './ringAnimations';
import { isCurrentContext, loadSound, resumeContext, soundContext } from './soundContext';
import { categoryEnabled, soundsEnabled } from './switches';

let ringRun = 0;
let loop: AudioBufferSourceNode | null = null;

/** When the context's current frame reaches the speakers, as a page time. */
function heardAt(context: AudioContext): number {
  const stamp = typeof context.getOutputTimestamp === 'function' ? context.getOutputTimestamp() : null;
  if (stamp && typeof stamp.performanceTime === 'number' && stamp.performanceTime > 0 && typeof stamp.contextTime === 'number') {
    return stamp.performanceTime + (context.currentTime - stamp.contextTime) * 1000;
  }
  return performance.now() + (context.outputLatency || context.baseLatency || 0) * 1000;
}

export function stopRing(): void {
  ringRun += 1;
  if (loop) {
    try {
      loop.stop();
    } catch {
      // Never started: nothing to stop.
    }
    loop.disconnect();
  }
  loop = null;
  setRingAnchor(null);
}

export function startRing(direction: RingDirection): void {
  if (!soundsEnabled() || deafenedSounds() || (direction === 'in' && !categoryEnabled('звонок'))) return;
  stopRing();
  if (direction === 'in' && inCall()) {
    play('ringSoft', false, { род: 'звонок', слова: 'Входящий звонок' });
    return;
  }
  const run = ringRun;
  const made = soundContext();
  if (!made) return;
  void loadSound(direction === 'in' ? 'ringIn' : 'ringOut', made.context).then((buffer) => {
    if (!buffer || run !== ringRun || !isCurrentContext(made)) return;
    const { context, bus } = made;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(bus);
    source.start(context.currentTime);
    loop = source;
    if (context.state !== 'running') {
      void resumeContext(made);
      return;
    }
    setRingAnchor({ direction, startMs: heardAt(context) });
    alignRingAnimations();
  });
}
