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
  /** Δ samples / 48 / Δ packets, from 30 packets on. */
  frameMs?: number | null;
  /** Shares of the samples stretched (inserted) and squeezed (removed) to follow the network. */
  tempo?: { inserted: number; removed: number } | null;
}

/** Our microphone's send rate in kbit/s and the sum of its encoders' targets. */
export interface SendRate {
  кбит: number;
  цель: number | null;
}

export interface StatsPass {
  rttMs: number | null;
  transport: string | null;
  localAddrs: string[];
  /** The server's newest report of our microphone in this pass. */
  sendReport: SendReport | null;
  receives: Receive[];
  /** Per connection with a selected pair: its round trip, a faster path on offer and what it gathered. */
  connectionLines: string[];
  /** The first codec of an audio sender, without "audio/". */
  audioCodec: string | null;
  micRate: SendRate | null;
  /** The report of every connection read, failed ones too: the poll's other watchers read them rather than ask again. */
  reports: RTCStatsReport[];
}

interface InboundCounters {
  lost: number;
  received: number;
  concealed: number;
  samples: number;
  delay: number;
  minimumDelay: number;
  emitted: number;
  inserted: number;
  removed: number;
}

interface OutboundCounters {
  bytes: number;
  at: number;
}

const num = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);

/** Keeps the counters of the previous pass per inbound stream, to turn totals into rates. */
export class StatsReader {
  private previous = new Map<string, InboundCounters>();
  private previousSent = new Map<string, OutboundCounters>();

  async read(pcs: Iterable<RTCPeerConnection>, micSender: RTCRtpSender | null): Promise<StatsPass> {
    const pass: StatsPass = { rttMs: null, transport: null, localAddrs: [], sendReport: null, receives: [], connectionLines: [], audioCodec: null, micRate: null, reports: [] };
    const next = new Map<string, InboundCounters>();
    const nextSent = new Map<string, OutboundCounters>();
    for (const pc of pcs) {
      if (pc.connectionState === 'closed') continue;
      let stats: RTCStatsReport;
      try {
        stats = await pc.getStats();
      } catch {
        continue;
      }
      pass.reports.push(stats);
      if (pc.connectionState === 'failed' || pc.connectionState === 'disconnected') continue;
      const all = new Map<string, Report>();
      stats.forEach((report: Report) => all.set(report.id, report));
      pass.audioCodec ??= audioCodecOf(pc);
      this.readPath(all, pass, roleOf(pc, all));
      this.readSend(all, pass, micSender, nextSent);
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
          inserted: num(report.insertedSamplesForDeceleration) ?? 0,
          removed: num(report.removedSamplesForAcceleration) ?? 0,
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
          frameMs: samples !== null && (d('received') ?? 0) >= 30 ? samples / 48 / (d('received') as number) : null,
          tempo: samples !== null && samples > 0 ? { inserted: Math.max(0, (d('inserted') ?? 0) / samples), removed: Math.max(0, (d('removed') ?? 0) / samples) } : null,
        });
      }
    }
    this.previous = next;
    this.previousSent = nextSent;
    return pass;
  }

  private readPath(all: Map<string, Report>, pass: StatsPass, role: ConnectionRole): void {
    const transport = [...all.values()].find((report) => report.type === 'transport');
    const selected = transport?.selectedCandidatePairId ? all.get(String(transport.selectedCandidatePairId)) : [...all.values()].find((report) => report.type === 'candidate-pair' && report.nominated === true && report.state === 'succeeded');
    if (!selected) return;
    const rtt = num(selected.currentRoundTripTime);
    if (rtt !== null) {
      const ms = Math.max(1, Math.round(rtt * 1000));
      pass.rttMs = pass.rttMs === null ? ms : Math.min(pass.rttMs, ms);
      pass.connectionLines.push(connectionLine(all, selected, ms, role));
    }
    const local = all.get(String(selected.localCandidateId));
    if (!local) return;
    const label = transportLabel(local as { candidateType?: string; protocol?: string; relayProtocol?: string });
    const labelRank = transportRank(label);
    if (pass.transport === null || labelRank < transportRank(pass.transport)) pass.transport = label;
    const address = local.address ?? local.ip;
    if (typeof address === 'string' && !pass.localAddrs.includes(address)) pass.localAddrs.push(address);
  }

  private readSend(all: Map<string, Report>, pass: StatsPass, micSender: RTCRtpSender | null, nextSent: Map<string, OutboundCounters>): void {
    if (!micSender?.track) return;
    const trackId = micSender.track.id;
    const outbound = [...all.values()].find((report) => report.type === 'outbound-rtp' && report.kind === 'audio' && (all.get(String(report.mediaSourceId))?.trackIdentifier === trackId || report.trackIdentifier === trackId));
    if (!outbound) return;
    pass.micRate = this.sendRate(outbound, trackId, pass.micRate, nextSent);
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
      rttMs: num(remote.roundTripTime) === null ? null : Math.round((remote.roundTripTime as number) * 1000),
    };
  }

  /** Δ bytes over Δ time of the same track and SSRC, added to what other connections sent of it. */
  private sendRate(outbound: Report, trackId: string, sum: SendRate | null, nextSent: Map<string, OutboundCounters>): SendRate | null {
    const bytes = num(outbound.bytesSent);
    const at = num(outbound.timestamp);
    if (bytes === null || at === null) return sum;
    const key = `${trackId}:${String(outbound.ssrc)}`;
    nextSent.set(key, { bytes, at });
    const before = this.previousSent.get(key);
    if (!before || at <= before.at || bytes < before.bytes) return sum;
    const target = num(outbound.targetBitrate);
    return {
      кбит: (sum?.кбит ?? 0) + ((bytes - before.bytes) * 8) / (at - before.at),
      цель: target === null ? (sum?.цель ?? null) : (sum?.цель ?? 0) + target / 1000,
    };
  }
}

type ConnectionRole = 'отправка' | 'приём' | 'данные';

/** What a connection carries: media it sends, media it receives, or (a sending side with nothing on it yet) only data. */
function roleOf(pc: RTCPeerConnection, all: Map<string, Report>): ConnectionRole {
  if (pc.getSenders().some((sender) => sender.track !== null) || [...all.values()].some((report) => report.type === 'outbound-rtp')) return 'отправка';
  return [...all.values()].some((report) => report.type === 'inbound-rtp') ? 'приём' : 'данные';
}

function audioCodecOf(pc: RTCPeerConnection): string | null {
  for (const sender of pc.getSenders()) {
    if (sender.track?.kind !== 'audio') continue;
    const mime = sender.getParameters().codecs?.[0]?.mimeType;
    if (mime) return mime.replace(/^audio\//i, '').toLowerCase();
  }
  return null;
}

/** "{отправка|приём|данные}: {N} мс", a faster succeeded pair when there is one, and the gathered local candidates. */
function connectionLine(all: Map<string, Report>, selected: Report, rttMs: number, role: ConnectionRole): string {
  const faster = [...all.values()]
    .filter((report) => report.type === 'candidate-pair' && report.state === 'succeeded' && report.id !== selected.id)
    .map((report) => num(report.currentRoundTripTime))
    .filter((rtt): rtt is number => rtt !== null)
    .map((rtt) => Math.max(1, Math.round(rtt * 1000)))
    .filter((ms) => ms < rttMs);
  const gathered = [...new Set([...all.values()].filter((report) => report.type === 'local-candidate').map((report) => `${String(report.candidateType ?? '?')}/${String(report.protocol ?? '?').toLowerCase()}`))].sort();
  return [`${role}: ${rttMs} мс`, ...(faster.length > 0 ? [`есть путь ${Math.min(...faster)} мс`] : []), ...(gathered.length > 0 ? [`собрано: ${gathered.join(', ')}`] : [])].join(' · ');
}
