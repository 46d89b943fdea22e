/* global AudioWorkletProcessor, registerProcessor */
// "aec-recorder": copies channel 0 of every render quantum, untouched, until the page asks for the
// recording; the benches measure what the browser's own capture processing did before this point.
class AecRecorder extends AudioWorkletProcessor {
  constructor() {
    super();
    this.quanta = [];
    this.channels = 0;
    this.flushed = false;
    this.port.onmessage = (event) => {
      if (event.data?.type !== 'FLUSH' || this.flushed) return;
      this.flushed = true;
      const length = this.quanta.reduce((sum, quantum) => sum + quantum.length, 0);
      const samples = new Float32Array(length);
      let at = 0;
      for (const quantum of this.quanta) {
        samples.set(quantum, at);
        at += quantum.length;
      }
      this.quanta = [];
      this.port.postMessage({ type: 'DATA', samples, channels: this.channels }, [samples.buffer]);
    };
  }

  process(inputs) {
    if (this.flushed) return false;
    const input = inputs[0] ?? [];
    this.channels = Math.max(this.channels, input.length);
    if (input[0]) this.quanta.push(input[0].slice());
    return true;
  }
}

registerProcessor('aec-recorder', AecRecorder);
