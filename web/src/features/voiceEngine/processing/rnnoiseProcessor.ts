// The microphone with a noise model before the gate: high-pass, model, gate, boost, limiter. The
// model node is RNNoise here; the DeepFilterNet processor replaces only the model node.

import { RnnoiseWorkletNode } from '@sapphi-red/web-noise-suppressor';
import { startGateDb } from '../../../../df/gateThreshold';
import { captureMismatches } from './captureChecks';
import { abortError, GraphProcessor } from './graphProcessor';
import { keepContextRunning } from './keepRunning';
import { подготовитьОграничитель } from './limiterNode';
import { ownAgcForTrack } from './agcMemory';
import { OwnAgcNode } from './ownAgcNode';
import { RNNOISE_ASSETS, loadRnnoiseWasm } from './rnnoiseWasm';
import { OVERLOAD_STALLS, createGlitchSentinel } from './sideNodes';
import { loadWorkletOnce, отпуститьВорклет } from './worklets';

export const MODEL_READY_MS = 20_000;
const CANCELLED = 'microphone processor initialization cancelled';

export interface ModelNode {
  node: AudioNode;
  destroy(): void;
}

/** Waits for the model's handshake on a port; fails with the model's prefix. */
export function modelReady(port: MessagePort, prefix: string, timeoutMs: number, signal: AbortSignal, timeoutText: string): Promise<Record<string, unknown>> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => finish(() => reject(new Error(timeoutText))), timeoutMs);
    const onAbort = () => finish(() => reject(abortError(CANCELLED)));
    const finish = (then: () => void) => {
      clearTimeout(timer);
      signal.removeEventListener('abort', onAbort);
      port.removeEventListener('message', onMessage);
      then();
    };
    const onMessage = (event: MessageEvent) => {
      const data = event.data as { type?: unknown; error?: unknown } | null;
      if (!data || typeof data !== 'object') return;
      if (data.type === 'QUOVAL_READY') finish(() => resolve(data as Record<string, unknown>));
      else if (data.type === 'QUOVAL_INIT_FAILED') {
        const reason = typeof data.error === 'string' && data.error ? data.error : null;
        finish(() => reject(new Error(reason ? `${prefix}: ${reason}` : `${prefix}: ${prefix === 'rnnoise' ? 'model initialization failed' : 'init failed'}`)));
      }
    };
    if (signal.aborted) return onAbort();
    signal.addEventListener('abort', onAbort, { once: true });
    port.addEventListener('message', onMessage);
    port.start();
  });
}

export class RnnoiseProcessor extends GraphProcessor {
  readonly name: 'rnnoise' | 'deepfilter' = 'rnnoise';
  onOverload?: () => void;
  protected model: ModelNode | null = null;
  private sentinel: AudioWorkletNode | null = null;
  private overloadedWindows = 0;
  private overloadReported = false;
  private wasm: Promise<ArrayBuffer> | null = null;
  private pending: AbortController | null = null;

  async build(track: MediaStreamTrack, audioContext: AudioContext | undefined): Promise<MediaStreamTrack> {
    const generation = ++this.generation;
    const check = () => {
      if (generation !== this.generation) throw abortError(CANCELLED);
    };
    if (captureMismatches(track, { voiceIsolation: false }).length > 0) {
      track.enabled = false;
      throw new DOMException('Встроенная изоляция голоса не отключилась', 'NotReadableError');
    }
    const ctx = audioContext ?? this.ctx;
    if (!ctx) throw new Error(`${this.name}: no AudioContext to build the graph in`);
    if (ctx.sampleRate !== 48_000) throw new DOMException('Noise model requires a 48 kHz AudioContext', 'NotSupportedError');
    this.ctx = ctx;
    if (ctx.state === 'suspended') await ctx.resume().catch(() => undefined);
    check();
    keepContextRunning(ctx);
    track.enabled = true;
    const pending = new AbortController();
    this.pending = pending;

    const limiter = await подготовитьОграничитель(ctx, (node) => {
      if (this.limiter === node) this.markDead('[микрофон] воркет «ограничитель» упал — граф объявлен мёртвым');
    });
    if (generation !== this.generation) {
      отпуститьВорклет(limiter);
      check();
    }
    отпуститьВорклет(this.limiter);
    this.limiter = limiter;

    const model = await this.makeDenoiser(ctx, pending.signal);
    if (generation !== this.generation) {
      model.destroy();
      check();
    }
    this.model = model;
    this.watchNode(model.node, 'шумодав');

    let ownAgc = ownAgcForTrack(track) ? new OwnAgcNode(ctx, track) : null;
    const gate = await this.makeGate(ctx, track, ownAgc, (s) => startGateDb(s, true), {});
    if (generation !== this.generation) {
      отпуститьВорклет(gate);
      ownAgc?.destroy();
      check();
    }
    if (gate) this.watchNode(gate, 'гейт');
    else {
      ownAgc?.destroy();
      ownAgc = null;
    }
    this.gate = gate;
    this.ownAgc = ownAgc;
    if (gate && ownAgc) ownAgc.attach(gate);
    if (this.farTalking) ownAgc?.setFarTalk(true);
    this.узелУпал = false;
    this.pending = null;

    const highPass = this.highPassNode(ctx);
    const processed = this.wire(ctx, track, { highPass, model: model.node, gate });
    void this.attachSentinel(ctx);
    return processed;
  }

  /** The RNNoise node, ready: its wasm checked, its worklet answering "QUOVAL_READY". */
  protected async makeDenoiser(ctx: AudioContext, signal: AbortSignal): Promise<ModelNode> {
    await loadWorkletOnce(ctx, RNNOISE_ASSETS.worklet);
    this.wasm ??= loadRnnoiseWasm(signal);
    let wasmBinary: ArrayBuffer;
    try {
      wasmBinary = await this.wasm;
    } catch (error) {
      this.wasm = null;
      throw error;
    }
    if (!WebAssembly.validate(new Uint8Array(wasmBinary))) throw new Error('invalid RNNoise WebAssembly');
    const node = new RnnoiseWorkletNode(ctx, { maxChannels: 1, wasmBinary });
    const destroy = () => {
      try {
        node.port.postMessage('destroy');
      } catch {
        // The context is gone.
      }
      node.disconnect();
    };
    let failedEarly: (() => void) | null = null;
    node.onprocessorerror = () => failedEarly?.();
    try {
      await Promise.race([
        modelReady(node.port, 'rnnoise', MODEL_READY_MS, signal, 'rnnoise: model did not report ready within 20s'),
        new Promise<never>((_, reject) => {
          failedEarly = () => reject(new Error('rnnoise: worklet failed before model ready'));
        }),
      ]);
    } catch (error) {
      destroy();
      throw error;
    }
    return { node, destroy };
  }

  protected cancelPending(): void {
    this.pending?.abort();
    this.pending = null;
  }

  protected releaseSideNodes(): void {
    this.model?.destroy();
    this.model = null;
    отпуститьВорклет(this.sentinel);
    this.sentinel = null;
  }

  private watchNode(node: AudioNode, label: string): void {
    if (!(node instanceof AudioWorkletNode)) return;
    const previous = node.onprocessorerror;
    node.onprocessorerror = (event) => {
      if (typeof previous === 'function') previous.call(node, event);
      if (this.gate === node || this.model?.node === node) this.markDead(`[микрофон] воркет «${label}» упал — граф объявлен мёртвым`);
    };
  }

  private async attachSentinel(ctx: AudioContext): Promise<void> {
    const generation = this.generation;
    try {
      const sentinel = await createGlitchSentinel(ctx, (stalls) => {
        if (generation !== this.generation) return;
        this.overloadedWindows = stalls >= OVERLOAD_STALLS ? this.overloadedWindows + 1 : 0;
        if (this.overloadedWindows >= 2 && !this.overloadReported) {
          this.overloadReported = true;
          this.onOverload?.();
        }
      });
      if (generation !== this.generation || !this.sink) {
        отпуститьВорклет(sentinel);
        return;
      }
      sentinel.connect(this.sink);
      this.sentinel = sentinel;
    } catch {
      // The graph runs without its sentinel.
    }
  }
}
