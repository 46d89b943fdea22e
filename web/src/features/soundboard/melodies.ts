// The melody built-ins: each a few swept pulses of three sine partials.
export type PulseEnvelope = 'plucked' | 'rounded';
export interface Pulse {
  atMs: number;
  durationMs: number;
  fromHz: number;
  toHz: number;
  gain: number;
  envelope: PulseEnvelope;
}

const pulse = (atMs: number, durationMs: number, fromHz: number, toHz: number, gain: number, envelope: PulseEnvelope): Pulse => ({ atMs, durationMs, fromHz, toHz, gain, envelope });

export const MELODIES: Readonly<Record<string, readonly Pulse[]>> = {
  'b:orbit': [pulse(0, 480, 214, 286, 0.045, 'rounded'), pulse(420, 700, 286, 371, 0.04, 'rounded'), pulse(1100, 1000, 371, 214, 0.035, 'rounded')],
  'b:comet': [pulse(0, 800, 148, 446, 0.04, 'rounded'), pulse(760, 1100, 446, 176, 0.03, 'rounded')],
  'b:droplets': [pulse(0, 400, 389, 316, 0.05, 'plucked'), pulse(510, 440, 341, 268, 0.045, 'plucked'), pulse(1190, 700, 293, 220, 0.04, 'plucked')],
  'b:spring': [pulse(0, 600, 188, 329, 0.045, 'rounded'), pulse(480, 650, 329, 211, 0.04, 'rounded'), pulse(1100, 900, 211, 282, 0.03, 'rounded')],
  'b:spark': [pulse(0, 250, 411, 372, 0.045, 'plucked'), pulse(300, 350, 373, 448, 0.04, 'plucked'), pulse(800, 850, 448, 259, 0.03, 'rounded')],
  'b:rolling': [
    pulse(0, 420, 167, 221, 0.045, 'rounded'),
    pulse(370, 450, 221, 307, 0.04, 'rounded'),
    pulse(850, 520, 307, 251, 0.035, 'rounded'),
    pulse(1420, 800, 251, 181, 0.03, 'rounded'),
  ],
  'b:constellation': [pulse(0, 650, 239, 261, 0.035, 'rounded'), pulse(520, 700, 317, 293, 0.035, 'rounded'), pulse(1170, 1100, 421, 356, 0.03, 'rounded')],
  'b:soft-pulse': [pulse(0, 540, 174, 196, 0.05, 'rounded'), pulse(730, 620, 196, 183, 0.04, 'rounded'), pulse(1510, 500, 183, 174, 0.025, 'rounded')],
};
