// One statistics pass over the call's peer connections: the round trip and path of the selected
// candidate pair, what the room server reports of our microphone, and how the received speech fares.
import { transportLabel, transportRank } from './quality';
import type { SendReport } from './sendReport';

type Report = Record<string, unknown> & { id: string; type: string; timestamp?: number };

export interface Receive {
  /** The receiving track's id. */
  trackId: string;
  bufferMs: number | null;
  /** What the network needs of the buffer: Δ minimum delay / Δ emitted. */
  needMs?: number | null;
  concealment: number | null;
  loss: number | null;
  jitterMs: number | null;
  /** The inbound stream this came from (id and SSRC), and its packets received so far. */
  stream: string;
  packets: number;
}

export interface StatsPass {
  rttMs: number | null;
  transport: string | null;
  localAddrs: string[];
  /** The server's newest report of our microphone in this pass. */
  sendReport: SendReport | null;
  receives: Receive[];
}

interface InboundCounters {
  lost: number;
  received: number;
  concealed: number;
  samples: number;
  delay: number;
  minimumDelay: number;
  emitted: number;
}

const num = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** Keeps the counters of the previous pass per inbound stream, to turn totals into rates. */
export class StatsReader {
  private previous = new Map<string, InboundCounters>();

  async read(pcs: Iterable<RTCPeerConnection>, micSender: RTCRtpSender | null): Promise<StatsPass> {
    const pass: StatsPass = { rttMs: null, transport: null, localAddrs: [], sendReport: null, receives: [] };
    const next = new Map<string, InboundCounters>();
    for (const pc of pcs) {
      if (pc.connectionState === 'closed' || pc.connectionState === 'failed' || pc.connectionState === 'disconnected') continue;
      let stats: RTCStatsReport;
      try {
        stats = await pc.getStats();
      } catch {
        continue;
      }
      const all = new Map<string, Report>();
      stats.forEach((report: Report) => all.set(report.id, report));
      this.readPath(all, pass);
      this.readSend(all, pass, micSender);
      for (const report of all.values()) {
        if (report.type !== 'inbound-rtp' || report.kind !== 'audio') continue;
        const key = `${report.id}:${String(report.ssrc)}`;
        const counters: InboundCounters = {
          lost: num(report.packetsLost) ?? 0,
          received: num(report.packetsReceived) ?? 0,
          concealed: (num(report.concealedSamples) ?? 0) - (num(report.silentConcealedSamples) ?? 0),
          samples: num(report.totalSamplesReceived) ?? 0,
          delay: num(report.jitterBufferDelay) ?? 0,
          minimumDelay: num(report.jitterBufferMinimumDelay) ?? 0,
          emitted: num(report.jitterBufferEmittedCount) ?? 0,
        };
        next.set(key, counters);
        const before = this.previous.get(key);
        const d = (field: keyof InboundCounters) => (before ? counters[field] - before[field] : null);
        const packets = (d('lost') ?? 0) + (d('received') ?? 0);
        const samples = d('samples');
        const emitted = d('emitted');
        pass.receives.push({
          trackId: String(report.trackIdentifier ?? report.id),
          bufferMs: emitted !== null && emitted > 0 ? ((d('delay') ?? 0) / emitted) * 1000 : null,
          needMs: emitted !== null && emitted > 0 && num(report.jitterBufferMinimumDelay) !== null ? ((d('minimumDelay') ?? 0) / emitted) * 1000 : null,
          concealment: samples !== null && samples > 0 ? Math.max(0, (d('concealed') ?? 0) / samples) : null,
          loss: before && packets >= 30 ? Math.max(0, (d('lost') ?? 0) / packets) : null,
          jitterMs: num(report.jitter) === null ? null : (num(report.jitter) as number) * 1000,
          stream: key,
          packets: counters.received,
        });
      }
    }
    this.previous = next;
    return pass;
  }

  private readPath(all: Map<string, Report>, pass: StatsPass): void {
    const transport = [...all.values()].find((report) => report.type === 'transport');
    const selected = transport?.selectedCandidatePairId ? all.get(String(transport.selectedCandidatePairId)) : [...all.values()].find((report) => report.type === 'candidate-pair' && report.nominated === true && report.state === 'succeeded');
    if (!selected) return;
    const rtt = num(selected.currentRoundTripTime);
    if (rtt !== null) {
      const ms = Math.max(1, Math.round(rtt * 1000));
      pass.rttMs = pass.rttMs === null ? ms : Math.min(pass.rttMs, ms);
    }
    const local = all.get(String(selected.localCandidateId));
    if (!local) return;
    const label = transportLabel(local as { candidateType?: string; protocol?: string; relayProtocol?: string });
    const labelRank = transportRank(label);
    if (pass.transport === null || labelRank < transportRank(pass.transport)) pass.transport = label;
    const address = local.address ?? local.ip;
    if (typeof address === 'string' && !pass.localAddrs.includes(address)) pass.localAddrs.push(address);
  }

  private readSend(all: Map<string, Report>, pass: StatsPass, micSender: RTCRtpSender | null): void {
    if (!micSender?.track) return;
    const trackId = micSender.track.id;
    const outbound = [...all.values()].find((report) => report.type === 'outbound-rtp' && report.kind === 'audio' && (all.get(String(report.mediaSourceId))?.trackIdentifier === trackId || report.trackIdentifier === trackId));
    if (!outbound) return;
    const remote = [...all.values()].find((report) => report.type === 'remote-inbound-rtp' && (report.localId === outbound.id || report.ssrc === outbound.ssrc));
    if (!remote) return;
    const lost = num(remote.fractionLost);
    const jitter = num(remote.jitter);
    pass.sendReport = {
      id: remote.id,
      ssrc: String(remote.ssrc),
      timestamp: num(remote.timestamp) ?? 0,
      reportsReceived: num(remote.reportsReceived) ?? 0,
      trackId,
      loss: lost === null ? null : Math.min(1, Math.max(0, lost)),
      jitterMs: jitter === null ? null : jitter * 1000,
    };
  }
}
