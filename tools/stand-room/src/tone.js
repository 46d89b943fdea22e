// A sine tone as 10 ms frames of 16-bit mono at 48 kHz, the shape RTCAudioSource takes.
export const TONE_RATE = 48000;
const FRAME = TONE_RATE / 100;

const frameOf = (samples) => ({ samples, sampleRate: TONE_RATE, bitsPerSample: 16, channelCount: 1, numberOfFrames: FRAME });

/** A frame of silence, what a muted microphone sends. */
export const silentFrame = () => frameOf(new Int16Array(FRAME));

export function createTone(hz, amplitude = 0.3) {
  let phase = 0;
  return () => {
    const samples = new Int16Array(FRAME);
    for (let i = 0; i < FRAME; i += 1) {
      samples[i] = Math.round(Math.sin(phase) * amplitude * 32767);
      phase += (2 * Math.PI * hz) / TONE_RATE;
    }
    phase %= 2 * Math.PI;
    return frameOf(samples);
  };
}
