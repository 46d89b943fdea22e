// One poll's figures of the screen sender, read from its statistics report.
import type { ModeSample } from './sendMode';

export interface SendLayer {
  rid: string | null;
  width: number | null;
  height: number | null;
  fps: number | null;
  frames: number;
  bytes: number;
  targetBitrate: number | null;
  codecId: string | null;
}

export interface SendFigures {
  sourceFrames: number | null;
  sourceWidth: number | null;
  layers: SendLayer[];
  implementation: string | null;
  powerEfficient: boolean | null;
  limitation: string | null;
  scalability: string | null;
  available: number | null;
  pairBytes: number | null;
  codecs: Map<string, string>;
  /** Key-frame requests received (PLI and FIR) and key frames sent, all layers. */
  keyRequests: number;
  keyFrames: number;
}

type Row = Record<string, unknown> & { type: string; id: string };
const num = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function readSendFigures(report: RTCStatsReport): SendFigures {
  const rows = [...(report as unknown as Map<string, Row>).values()];
  const figures: SendFigures = { sourceFrames: null, sourceWidth: null, layers: [], implementation: null, powerEfficient: null, limitation: null, scalability: null, available: null, pairBytes: null, codecs: new Map(), keyRequests: 0, keyFrames: 0 };
  for (const row of rows) {
    if (row.type === 'media-source' && row.kind === 'video') {
      figures.sourceFrames = num(row.frames);
      figures.sourceWidth = num(row.width);
    } else if (row.type === 'outbound-rtp' && row.kind === 'video') {
      const bytes = (num(row.bytesSent) ?? 0) - (num(row.retransmittedBytesSent) ?? 0);
      figures.layers.push({ rid: text(row.rid), width: num(row.frameWidth), height: num(row.frameHeight), fps: num(row.framesPerSecond), frames: num(row.framesEncoded) ?? 0, bytes, targetBitrate: num(row.targetBitrate), codecId: text(row.codecId) });
      figures.implementation ??= text(row.encoderImplementation);
      if (typeof row.powerEfficientEncoder === 'boolean') figures.powerEfficient = row.powerEfficientEncoder;
      const reason = text(row.qualityLimitationReason);
      if (reason && reason !== 'none') figures.limitation = reason;
      figures.scalability ??= text(row.scalabilityMode);
      figures.keyRequests += (num(row.pliCount) ?? 0) + (num(row.firCount) ?? 0);
      figures.keyFrames += num(row.keyFramesEncoded) ?? 0;
    } else if (row.type === 'candidate-pair' && (row.nominated === true || row.selected === true) && row.state === 'succeeded') {
      figures.available = num(row.availableOutgoingBitrate);
      figures.pairBytes = num(row.bytesSent);
    } else if (row.type === 'codec') {
      const mime = text(row.mimeType);
      if (mime) figures.codecs.set(row.id, mime.replace(/^video\//i, '').toUpperCase());
    }
  }
  return figures;
}

/** The layers at least 90 % as wide as the source (or as the widest layer) are the top. */
export function modeSample(figures: SendFigures): ModeSample | null {
  if (figures.sourceFrames === null || figures.layers.length === 0) return null;
  const widest = Math.max(...figures.layers.map((layer) => layer.width ?? 0));
  const reference = figures.sourceWidth ?? widest;
  const isTop = (layer: SendLayer) => (layer.width ?? 0) >= 0.9 * reference || (layer.width ?? 0) >= 0.9 * widest;
  const sum = (layers: SendLayer[], pick: (layer: SendLayer) => number) => layers.reduce((total, layer) => total + pick(layer), 0);
  const top = figures.layers.filter(isTop);
  const lower = figures.layers.filter((layer) => !isTop(layer));
  return {
    sourceFrames: figures.sourceFrames,
    encodedFrames: sum(figures.layers, (layer) => layer.frames),
    encodedBytes: sum(figures.layers, (layer) => layer.bytes),
    topFrames: sum(top, (layer) => layer.frames),
    topBytes: sum(top, (layer) => layer.bytes),
    lowerBytes: sum(lower, (layer) => layer.bytes),
    lowerTarget: sum(lower, (layer) => layer.targetBitrate ?? 0),
  };
}

const SOFTWARE = /libvpx|openh264|libaom|libx264|ffmpeg|dav1d|software/i;
export const softwareEncoder = (implementation: string | null): boolean => implementation !== null && SOFTWARE.test(implementation);
