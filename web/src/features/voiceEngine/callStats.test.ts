import { describe, expect, it } from 'vitest';
import { StatsReader } from './callStats';

type Report = Record<string, unknown> & { id: string; type: string };

const micTrack = { id: 'mic', kind: 'audio' } as MediaStreamTrack;
const micSender = { track: micTrack, getParameters: () => ({ codecs: [{ mimeType: 'audio/RED' }] }) } as unknown as RTCRtpSender;

function connection(reports: () => Report[], senders: RTCRtpSender[], connectionState: RTCPeerConnectionState = 'connected'): RTCPeerConnection {
  return {
    connectionState,
    getSenders: () => senders,
    getStats: async () => new Map(reports().map((report) => [report.id, report])),
  } as unknown as RTCPeerConnection;
}

const path = (rtt: number): Report[] => [
  { id: 'T', type: 'transport', selectedCandidatePairId: 'P1' },
  { id: 'P1', type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: rtt, localCandidateId: 'L1' },
  { id: 'P2', type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: 0.012, localCandidateId: 'L2' },
  { id: 'L1', type: 'local-candidate', candidateType: 'relay', protocol: 'udp', relayProtocol: 'tcp', address: '10.0.0.2' },
  { id: 'L2', type: 'local-candidate', candidateType: 'host', protocol: 'UDP', address: '192.168.1.5' },
];

describe('StatsReader', () => {
  it('reads the paths, the send rate and codec, and the receive frame and tempo over two polls', async () => {
    let poll = 0;
    const sending = connection(
      () => [
        ...path(0.04),
        { id: 'S', type: 'media-source', trackIdentifier: 'mic' },
        { id: 'O', type: 'outbound-rtp', kind: 'audio', ssrc: 7, mediaSourceId: 'S', bytesSent: 1000 + poll * 8000, timestamp: 1000 + poll * 2000, targetBitrate: 32_000 },
      ],
      [micSender],
    );
    const receiving = connection(
      () => [
        { id: 'T', type: 'transport', selectedCandidatePairId: 'P1' },
        { id: 'P1', type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: 0.05, localCandidateId: 'L1' },
        { id: 'L1', type: 'local-candidate', candidateType: 'host', protocol: 'udp', address: '10.0.0.2' },
        { id: 'I', type: 'inbound-rtp', kind: 'audio', ssrc: 9, trackIdentifier: 'их', packetsReceived: poll * 100, totalSamplesReceived: poll * 96_000, insertedSamplesForDeceleration: poll * 960, removedSamplesForAcceleration: 0 },
      ],
      [],
    );
    const reader = new StatsReader();
    const first = await reader.read([sending, receiving], micSender);
    expect(first).toMatchObject({ micRate: null, audioCodec: 'red', localAddrs: ['10.0.0.2'] });
    poll = 1;
    const second = await reader.read([sending, receiving], micSender);
    expect(second.connectionLines).toEqual(['отправка: 40 мс · есть путь 12 мс · собрано: host/udp, relay/udp', 'приём: 50 мс · собрано: host/udp']);
    expect(second.micRate).toEqual({ кбит: 32, цель: 32 });
    expect(second.receives[0]).toMatchObject({ frameMs: 20, tempo: { inserted: 0.01, removed: 0 } });
  });

  it('a listen-only call names its two connections apart: the empty sending side carries data, the other receives', async () => {
    const quiet = connection(() => path(0.03), []);
    const receiving = connection(() => [...path(0.05), { id: 'I', type: 'inbound-rtp', kind: 'audio', ssrc: 9, trackIdentifier: 'их', packetsReceived: 10, totalSamplesReceived: 9600 }], []);
    const pass = await new StatsReader().read([quiet, receiving], null);
    expect(pass.connectionLines.map((line) => line.split(':')[0])).toEqual(['данные', 'приём']);
  });

  it('gives no frame length under 30 packets', async () => {
    let packets = 0;
    const receiving = connection(() => [{ id: 'I', type: 'inbound-rtp', kind: 'audio', ssrc: 9, packetsReceived: packets, totalSamplesReceived: packets * 960 }], []);
    const reader = new StatsReader();
    await reader.read([receiving], null);
    packets = 29;
    expect((await reader.read([receiving], null)).receives[0].frameMs).toBeNull();
  });

  it('reads each connection once and hands on the report of every one not closed; a failed one adds no figures', async () => {
    const reads: string[] = [];
    const inbound = (state: RTCPeerConnectionState) =>
      connection(() => (reads.push(state), [{ id: `I-${state}`, type: 'inbound-rtp', kind: 'audio', ssrc: 9, trackIdentifier: state, packetsReceived: 100 }]), [], state);
    const pass = await new StatsReader().read(['connected', 'failed', 'closed'].map((state) => inbound(state as RTCPeerConnectionState)), null);
    expect(reads).toEqual(['connected', 'failed']);
    expect(pass.reports.map((report) => [...report.keys()])).toEqual([['I-connected'], ['I-failed']]);
    expect(pass.receives.map((receive) => receive.trackId)).toEqual(['connected']);
  });
});
