// The output limiter in the Web Audio graph. A throw in the core drops the core and lets audio pass
// unlimited: a worklet whose process throws turns into permanent zeros, which is worse.

import { LIMITER_STOP, OutputLimiterCore } from './limiterCore.js';
import { ProcessorBase, registerProcessor, type Block } from './workletScope.js';

export class OutputLimiterProcessor extends ProcessorBase {
  private core: OutputLimiterCore | null = new OutputLimiterCore();
  private stopped = false;

  constructor() {
    super();
    this.port.onmessage = (event) => {
      if (event.data === LIMITER_STOP) this.stopped = true;
    };
  }

  process(inputs: Block, outputs: Block): boolean {
    if (this.stopped) return false;
    const output = outputs[0]?.[0];
    if (!output) return true;
    const input = inputs[0]?.[0];
    // Without input the delay line still drains, or the last word's tail would wait for the next sound.
    if (input && input.length === output.length) output.set(input);
    else output.fill(0);
    if (!this.core) return true;
    try {
      this.core.process(output);
    } catch {
      this.core = null;
      if (input && input.length === output.length) output.set(input);
      else output.fill(0);
      console.warn('[mic] ограничитель выхода упал — дальше звук идёт без него');
    }
    return true;
  }
}

registerProcessor('quoval-output-limiter', OutputLimiterProcessor);
