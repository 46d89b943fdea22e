// The received video streams of one poll, by media track id.
import type { ScreenInbound } from './screenViewing';

type Row = Record<string, unknown> & { type: string; id: string };
const num = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export async function readVideoInbound(pcs: Iterable<RTCPeerConnection>): Promise<Map<string, ScreenInbound>> {
  const out = new Map<string, ScreenInbound>();
  for (const pc of pcs) {
    if (pc.connectionState === 'closed') continue;
    let rows: Row[];
    try {
      rows = [...((await pc.getStats()) as unknown as Map<string, Row>).values()];
    } catch {
      continue;
    }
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
