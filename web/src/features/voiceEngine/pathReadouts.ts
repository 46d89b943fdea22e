// The connection read-outs a statistics pass leaves for the quality dialog: the path lines, the
// frame length and codec of the call, and what the polls add up to.
import { CallAverages } from './callAverages';
import type { Receive, StatsPass } from './callStats';
import { pathDetail, type HeardReceive, type PathFacts } from './pathDetail';
import { transportRank } from './quality';
import type { SendReport } from './sendReport';

const TCP_RANK_MAX = 1;

export interface PathContext {
  now: number;
  /** The name of the person a received track is from, null when unknown. */
  nameOf(trackId: string): string | null;
  send: SendReport | null;
  dtx: boolean;
  inShell: boolean;
  /** This poll's shown buffer. */
  bufferMs: number | null;
}

const smallest = (values: (number | null)[]) => values.reduce<number | null>((least, value) => (value === null ? least : Math.min(least ?? value, value)), null);
const largest = (values: (number | null)[]) => values.reduce<number | null>((most, value) => (value === null ? most : Math.max(most ?? value, value)), null);

function largestTempo(receives: Receive[]): PathFacts['tempo'] {
  const tempos = receives.map((receive) => receive.tempo ?? null).filter((tempo) => tempo !== null);
  return tempos.length > 0 ? { inserted: Math.max(...tempos.map((tempo) => tempo.inserted)), removed: Math.max(...tempos.map((tempo) => tempo.removed)) } : null;
}

export class PathReadouts {
  private readonly averages = new CallAverages();
  frameMs: number | null = null;
  audioCodec: string | null = null;

  /** Takes one pass over live connections; answers the path detail. */
  observe(pass: StatsPass, context: PathContext): string | null {
    const heard: HeardReceive[] = pass.receives.map((receive) => ({ ...receive, name: context.nameOf(receive.trackId), needMs: receive.needMs ?? null }));
    this.frameMs = smallest(pass.receives.map((receive) => receive.frameMs ?? null));
    this.audioCodec = pass.audioCodec;
    const tempo = largestTempo(pass.receives);
    this.averages.observe({ overTcp: pass.transport !== null && transportRank(pass.transport) <= TCP_RANK_MAX, concealment: largest(pass.receives.map((receive) => receive.concealment)), tempo });
    const top = heard.reduce<HeardReceive | null>((best, receive) => (receive.bufferMs !== null && receive.bufferMs >= (best?.bufferMs ?? 0) ? receive : best), null);
    if (top?.bufferMs != null) this.averages.markBuffer({ at: context.now, bufferMs: top.bufferMs, needMs: top.needMs, name: top.name });
    return pathDetail({
      connectionLines: pass.connectionLines,
      receives: heard,
      send: context.send && { jitterMs: context.send.jitterMs, loss: context.send.loss, rttMs: context.send.rttMs ?? null },
      tcpShare: this.averages.tcpShare(),
      heardLoss: this.averages.heardLoss(),
      codec: this.audioCodec,
      frameMs: this.frameMs,
      dtx: context.dtx,
      micRate: pass.micRate,
      inShell: context.inShell,
      packetLoss: largest(pass.receives.map((receive) => receive.loss)),
      tempo: this.averages.tempoShares(),
      bufferMs: context.bufferMs,
      peak: this.averages.bufferPeak(context.now),
    });
  }

  reset(): void {
    this.averages.reset();
    this.frameMs = null;
    this.audioCodec = null;
  }
}
