// Worklet modules are loaded once per audio context; worklet nodes are retired by disconnecting
// them and posting "stop", so a rebuilt graph never leaves a processor running for the page's life.

const loaded = new WeakMap<BaseAudioContext, Map<string, Promise<void>>>();

export function loadWorkletOnce(context: BaseAudioContext, url: string): Promise<void> {
  let modules = loaded.get(context);
  if (!modules) {
    modules = new Map();
    loaded.set(context, modules);
  }
  let pending = modules.get(url);
  if (!pending) {
    pending = context.audioWorklet.addModule(url);
    modules.set(url, pending);
    // A failed load may be tried again by the next graph.
    pending.catch(() => modules.delete(url));
  }
  return pending;
}

export function отпуститьВорклет(node: AudioWorkletNode | null | undefined): void {
  if (!node) return;
  try {
    node.disconnect();
  } catch {
    // Already disconnected.
  }
  try {
    node.port.postMessage('stop');
  } catch {
    // A closed context's port: the processor is gone with it.
  }
}
