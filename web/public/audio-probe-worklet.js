/* global AudioWorkletProcessor, registerProcessor */
// "probe": for every input, the frame of the first loud sample of a call, posted when it lies more
// than `refractory` samples after that input's previous detection. All inputs are scanned in one
// call against one frame counter, so differences between inputs are exact.
class Probe extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options?.processorOptions ?? {};
    this.threshold = o.threshold ?? 0.2;
    this.refractory = o.refractory ?? 4800;
    this.frame = 0;
    this.last = [];
  }

  process(inputs) {
    inputs.forEach((input, i) => {
      const channel = input[0];
      if (!channel) return;
      const at = channel.findIndex((v) => Math.abs(v) > this.threshold);
      if (at < 0) return;
      const f = this.frame + at;
      if (this.last[i] === undefined || f - this.last[i] > this.refractory) {
        this.last[i] = f;
        this.port.postMessage({ i, f });
      }
    });
    this.frame += 128;
    return true;
  }
}

registerProcessor('probe', Probe);
