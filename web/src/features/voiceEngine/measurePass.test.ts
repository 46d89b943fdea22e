// @vitest-environment jsdom
import { RoomEvent } from 'livekit-client';
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';
import type { StatsPass } from './callStats';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');

const handlers = new Proxy({}, { get: () => () => undefined }) as RoomHandlers;
const report = new Map() as unknown as RTCStatsReport;
const pass = (rttMs: number | null): StatsPass => ({ rttMs, transport: 'direct/udp', localAddrs: [], sendReport: null, receives: [], connectionLines: [], audioCodec: null, micRate: null, reports: [report] });

function connectionWithStats(state: RTCPeerConnectionState) {
  const connection = new VoiceConnection(handlers);
  let release: (value: StatsPass) => void = () => undefined;
  const outer = connection as unknown as {
    pcs: Set<{ connectionState: RTCPeerConnectionState }>;
    room: { emit(event: RoomEvent): void };
    meter: {
      stats: { read(): Promise<StatsPass> };
      read: { rtt: number | null; transport: string | null };
      measure(): Promise<RTCStatsReport[] | null>;
    };
  };
  outer.pcs.add({ connectionState: state });
  const inner = outer.meter;
  inner.stats.read = () => new Promise((resolve) => (release = resolve));
  return { connection, inner, room: outer.room, release: (value: StatsPass) => release(value) };
}

describe('a statistics pass', () => {
  it.each([
    ['keeps the figures of a quiet pass', 'connected', false, 40, 'direct/udp', [report]],
    ['gives up when a full restart began meanwhile', 'connected', true, null, null, null],
    ['resets every read-out without a live connection', 'failed', false, null, null, [report]],
  ] as const)('%s', async (_name, state, restart, rtt, transport, reports) => {
    const { connection, inner, room, release } = connectionWithStats(state);
    const measured = inner.measure();
    if (restart) room.emit(RoomEvent.Reconnecting);
    release(pass(40));
    // The reports it read go on to the poll's other watchers, unless they are of connections on their way out.
    expect(await measured).toEqual(reports);
    expect(inner.read).toMatchObject({ rtt, transport });
    await connection.disconnect('test');
  });

  it('a pass without a round trip clears it', async () => {
    const { connection, inner, release } = connectionWithStats('connected');
    let measured = inner.measure();
    release(pass(40));
    await measured;
    measured = inner.measure();
    release(pass(null));
    await measured;
    expect(inner.read.rtt).toBeNull();
    await connection.disconnect('test');
  });
});
