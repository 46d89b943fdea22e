// The millisecond costs the voice page can name without the engine's latency model: the noise
// gate delays the audio by its lookahead.
export const GATE_LOOKAHEAD_MS = 6;
