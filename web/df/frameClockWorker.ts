// A steady 30-per-second tick from a worker, which keeps running where a hidden tab's timers slow down.

export const FRAME_CLOCK_MS = 1000 / 30;

setInterval(() => postMessage({ tick: true }), FRAME_CLOCK_MS);
