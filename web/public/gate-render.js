// Renders a signal offline through the application's own noise gate, loaded from its own path.
const SR = 48000;
export const LOOKAHEAD_SAMPLES = 288;
export const GATE = { openThreshold: -45, closeThreshold: -55, holdMs: 180 };

export async function renderThroughGate(signal, options = {}) {
  const context = new OfflineAudioContext(1, signal.length, SR);
  await context.audioWorklet.addModule('/df/gate-worklet.js');
  const buffer = context.createBuffer(1, signal.length, SR);
  buffer.copyToChannel(signal, 0);
  const source = context.createBufferSource();
  source.buffer = buffer;
  const gate = new AudioWorkletNode(context, 'quoval-noise-gate', {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    channelCount: 1,
    channelCountMode: 'explicit',
    outputChannelCount: [1],
    processorOptions: { ...GATE, ...options },
  });
  source.connect(gate).connect(context.destination);
  source.start();
  return (await context.startRendering()).getChannelData(0);
}

/** RMS over [a, b) divided by max(1, b − a), clamped to the buffer. */
export function level(x, a, b) {
  let sum = 0;
  for (let i = Math.max(0, a); i < Math.min(x.length, b); i++) sum += x[i] * x[i];
  return Math.sqrt(sum / Math.max(1, b - a));
}

export const levelDb = (v) => (v <= 0 ? -120 : 20 * Math.log10(v));
