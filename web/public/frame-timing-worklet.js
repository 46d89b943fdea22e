/* global AudioWorkletProcessor, registerProcessor */
// "quoval-frame-timing": times the gaps between its own render calls by the wall clock, on the
// audio thread beside the engine under test (the audio clock advances evenly even when starved).
class FrameTiming extends AudioWorkletProcessor {
  constructor() {
    super();
    this.previous = null;
    this.callbacks = 0;
    this.maxMs = 0;
    this.over3 = 0;
    this.over10 = 0;
    this.over30 = 0;
    this.buckets = new Array(100).fill(0);
    this.port.onmessage = (event) => {
      if (event.data?.type !== 'REPORT') return;
      const { callbacks, maxMs, over3, over10, over30 } = this;
      this.port.postMessage({ type: 'TIMING', callbacks, maxMs, over3, over10, over30, buckets: [...this.buckets] });
    };
  }

  process() {
    // Only gaps count, so a finer clock of its own origin serves where the scope has one.
    const now = typeof performance === 'undefined' ? Date.now() : performance.now();
    this.callbacks++;
    if (this.previous !== null) {
      const gap = now - this.previous;
      this.maxMs = Math.max(this.maxMs, gap);
      if (gap > 3) this.over3++;
      if (gap > 10) this.over10++;
      if (gap > 30) this.over30++;
      this.buckets[Math.min(99, Math.floor(gap / 0.5))]++;
    }
    this.previous = now;
    return true;
  }
}

registerProcessor('quoval-frame-timing', FrameTiming);
