// The microphone without a noise model: high-pass, gate (with own gain), boost and limiter.

import { EXPAND_RATIO } from '../../../../df/noiseGateCore';
import { captureDenoised } from './captureChecks';
import { abortError, GraphProcessor } from './graphProcessor';
import { readGateSetting } from './gateSetting';
import { keepContextRunning } from './keepRunning';
import { подготовитьОграничитель } from './limiterNode';
import { ownAgcForTrack } from './agcMemory';
import { OwnAgcNode } from './ownAgcNode';
import { отпуститьВорклет } from './worklets';

export class MicBoostProcessor extends GraphProcessor {
  readonly name = 'mic-boost' as const;
  private browserPass = false;

  async build(track: MediaStreamTrack, audioContext: AudioContext | undefined): Promise<MediaStreamTrack> {
    const generation = ++this.generation;
    const ctx = audioContext ?? this.ctx;
    if (!ctx) throw new Error('mic-boost: no AudioContext to build the graph in');
    this.ctx = ctx;
    if (ctx.state === 'suspended') await ctx.resume().catch(() => undefined);
    if (generation !== this.generation) throw abortError('mic boost superseded');
    keepContextRunning(ctx);
    track.enabled = true;

    let ownAgc = ownAgcForTrack(track) ? new OwnAgcNode(ctx, track) : null;
    const denoised = captureDenoised(track);
    this.browserPass = denoised;
    const gate = await this.makeGate(ctx, track, ownAgc, (s) => s.thresholdDb, {
      expandRatio: denoised ? 1 : EXPAND_RATIO,
      ...(denoised ? { browserNoisePass: readGateSetting().auto } : {}),
    });
    if (gate) {
      gate.onprocessorerror = () => {
        if (this.gate === gate) this.markDead('[mic] воркет гейта упал — граф объявлен мёртвым');
      };
    } else {
      console.warn('mic-boost: gate worklet unavailable');
    }
    const limiter = await подготовитьОграничитель(ctx, (node) => {
      if (this.limiter === node) this.markDead('[mic] ограничитель выхода упал');
    });
    if (generation !== this.generation) {
      отпуститьВорклет(gate);
      отпуститьВорклет(limiter);
      ownAgc?.destroy();
      throw abortError('mic boost superseded');
    }
    if (!gate) {
      ownAgc?.destroy();
      ownAgc = null;
    }
    this.gate = gate;
    this.limiter = limiter;
    this.ownAgc = ownAgc;
    if (gate && ownAgc) ownAgc.attach(gate);
    if (this.farTalking) ownAgc?.setFarTalk(true);
    this.узелУпал = false;

    const highPass = this.highPassNode(ctx);
    if (!gate) console.warn('[mic] шумовой гейт не поднялся — усиление идёт без заслона');
    return this.wire(ctx, track, { highPass, model: null, gate });
  }

  protected manualThresholdSet(): void {
    if (this.browserPass) this.gate?.port.postMessage({ browserNoisePass: false });
  }

  protected autoChanged(on: boolean): void {
    if (this.browserPass) this.gate?.port.postMessage({ browserNoisePass: on });
  }
}
