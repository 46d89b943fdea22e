// The silence watcher and the glitch sentinel of a graph: small worklets whose reports the
// processor turns into onSilence and onOverload.

import glitchSentinelUrl from '../../../../df/glitchSentinelWorklet.ts?worker&url';
import silenceWatcherUrl from '../../../../df/silenceWatcherWorklet.ts?worker&url';
import { loadWorkletOnce } from './worklets';

// A report of this many stalls in 5 s is an overloaded window.
export const OVERLOAD_STALLS = 8;

export async function createSilenceWatcher(context: BaseAudioContext, onEdge: (silent: boolean) => void): Promise<AudioWorkletNode> {
  await loadWorkletOnce(context, silenceWatcherUrl);
  const node = new AudioWorkletNode(context, 'quoval-silence-watcher', { numberOfInputs: 1, numberOfOutputs: 1 });
  node.port.onmessage = (event: MessageEvent) => {
    if (typeof event.data === 'boolean') onEdge(event.data);
  };
  return node;
}

export async function createGlitchSentinel(context: BaseAudioContext, onReport: (stalls: number) => void): Promise<AudioWorkletNode> {
  await loadWorkletOnce(context, glitchSentinelUrl);
  const node = new AudioWorkletNode(context, 'quoval-glitch-sentinel', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
  node.port.onmessage = (event: MessageEvent) => {
    if (typeof event.data === 'number' && Number.isFinite(event.data)) onReport(event.data);
  };
  return node;
}
