// The limiter node of a microphone graph. A context whose limiter crashed builds later graphs
// without one; a limiter that cannot load leaves the sender to cut peaks.

import { loadWorkletOnce } from './worklets';

export const LIMITER_NODE_NAME = 'quoval-output-limiter';
export const LIMITER_WORKLET_URL = '/df/limiter-worklet.js';

const failedContexts = new WeakSet<BaseAudioContext>();

export async function подготовитьОграничитель(
  context: BaseAudioContext,
  onDead: (node: AudioWorkletNode) => void,
): Promise<AudioWorkletNode | null> {
  if (failedContexts.has(context)) return null;
  try {
    await loadWorkletOnce(context, LIMITER_WORKLET_URL);
    const node = new AudioWorkletNode(context, LIMITER_NODE_NAME, {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      channelCount: 1,
      channelCountMode: 'explicit',
    });
    node.onprocessorerror = () => {
      failedContexts.add(context);
      console.warn('[mic] ограничитель выхода упал — граф объявлен мёртвым, пересборка пойдёт без него');
      onDead(node);
    };
    return node;
  } catch {
    console.warn('[mic] ограничитель выхода не поднялся — пики за шкалой срежет отправка');
    return null;
  }
}
