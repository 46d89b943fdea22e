// The received video streams of one poll, by media track id, from the poll's statistics reports.
import type { ScreenInbound } from './screenViewing';

type Row = Record<string, unknown> & { type: string; id: string };
const num = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** The reports of every connection that is not closed, for a poll whose statistics pass did not run. */
export async function readReports(pcs: Iterable<RTCPeerConnection>): Promise<RTCStatsReport[]> {
  const reports: RTCStatsReport[] = [];
  for (const pc of pcs) {
    if (pc.connectionState === 'closed') continue;
    try {
      reports.push(await pc.getStats());
    } catch {
      // Left for the next poll.
    }
  }
  return reports;
}

export function videoInbound(reports: Iterable<RTCStatsReport>): Map<string, ScreenInbound> {
  const out = new Map<string, ScreenInbound>();
  for (const report of reports) {
    const rows = [...(report as unknown as Map<string, Row>).values()];
    const codecs = new Map(rows.filter((row) => row.type === 'codec').map((row) => [row.id, String(row.mimeType ?? '').replace(/^video\//i, '')]));
    for (const row of rows) {
      if (row.type !== 'inbound-rtp' || row.kind !== 'video' || typeof row.trackIdentifier !== 'string') continue;
      out.set(row.trackIdentifier, {
        trackId: row.trackIdentifier,
        frames: num(row.framesDecoded),
        bytes: num(row.bytesReceived),
        packets: num(row.packetsReceived),
        lost: num(row.packetsLost),
        codec: typeof row.codecId === 'string' ? codecs.get(row.codecId) ?? null : null,
        frozenS: num(row.totalFreezesDuration),
        decodeS: num(row.totalDecodeTime),
        arrived: num(row.framesReceived),
      });
    }
  }
  return out;
}
