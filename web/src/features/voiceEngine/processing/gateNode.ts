// The gate node of a microphone graph: the shared gate core in an audio worklet.

import { loadWorkletOnce } from './worklets';

export const GATE_NODE_NAME = 'quoval-noise-gate';
export const GATE_WORKLET_URL = '/df/gate-worklet.js';
export const GATE_HOLD_MS = 180;

export interface GateNodeOptions {
  openThreshold: number;
  closeThreshold: number;
  expandRatio?: number;
  browserNoisePass?: boolean;
  agc?: { initialGainDb: number | null };
}

export async function createGateNode(context: BaseAudioContext, options: GateNodeOptions): Promise<AudioWorkletNode> {
  await loadWorkletOnce(context, GATE_WORKLET_URL);
  return new AudioWorkletNode(context, GATE_NODE_NAME, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [1],
    channelCount: 1,
    channelCountMode: 'explicit',
    processorOptions: { holdMs: GATE_HOLD_MS, ...options },
  });
}
