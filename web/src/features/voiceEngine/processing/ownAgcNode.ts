// The own automatic gain's page side: a gain node before the noise model that follows the gate's
// wanted gain, tells the gate what it applied, and remembers the gain per microphone.

import { z } from 'zod';
import { AGC_MAX_GAIN_DB, AGC_MIN_GAIN_DB } from '../../../../df/agcCore';
import { agcMemoryKey, readAgcMemory, writeAgcMemory } from './agcMemory';
import { trackSettings } from './trackSettings';

const RAMP_S = 0.02;

const reportSchema = z.object({ agcWantDb: z.number(), learned: z.boolean().optional(), final: z.boolean().optional() });

export class OwnAgcNode {
  readonly node: GainNode;
  readonly key: string | null;
  readonly initialGainDb: number | null;
  private appliedDb: number;
  private gate: AudioWorkletNode | null = null;
  private heard = false;
  private closed = false;

  constructor(
    private readonly ctx: BaseAudioContext,
    track: MediaStreamTrack,
  ) {
    this.key = agcMemoryKey(trackSettings(track));
    this.initialGainDb = readAgcMemory(this.key);
    this.appliedDb = this.initialGainDb ?? 0;
    this.node = ctx.createGain();
    this.node.gain.value = 10 ** (this.appliedDb / 20);
  }

  gateOptions(): { initialGainDb: number | null } {
    return { initialGainDb: this.initialGainDb };
  }

  attach(gate: AudioWorkletNode): void {
    this.gate = gate;
    gate.port.onmessage = (event: MessageEvent) => this.onReport(event.data);
  }

  setFarTalk(on: boolean): void {
    if (!this.closed) this.gate?.port.postMessage({ agcFarTalk: on });
  }

  gainDb(): number {
    return this.appliedDb;
  }

  destroy(): void {
    if (this.closed) return;
    this.closed = true;
    if (this.heard) writeAgcMemory(this.key, this.appliedDb, Date.now(), true);
    try {
      this.node.disconnect();
    } catch {
      // Never connected.
    }
  }

  private onReport(data: unknown): void {
    const parsed = reportSchema.safeParse(data);
    if (!parsed.success || !Number.isFinite(parsed.data.agcWantDb)) return;
    const db = Math.min(AGC_MAX_GAIN_DB, Math.max(AGC_MIN_GAIN_DB, parsed.data.agcWantDb));
    if (parsed.data.learned === true) {
      this.heard = true;
      writeAgcMemory(this.key, db, Date.now(), parsed.data.final === true);
    }
    if (this.closed) return;
    const now = this.ctx.currentTime;
    const gain = this.node.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    gain.linearRampToValueAtTime(10 ** (db / 20), now + RAMP_S);
    this.appliedDb = db;
    this.gate?.port.postMessage({ agcApplied: db });
  }
}
