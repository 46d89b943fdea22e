// One native screen frame: a 28-byte little-endian header, then BGRA or NV12 pixels.
export const FRAME_HEADER_BYTES = 28;

export interface FrameHeader {
  width: number;
  height: number;
  sequence: number;
  /** Capture time in microseconds since the Unix epoch. */
  captureUs: number;
  format: 'BGRA' | 'NV12';
  payload: Uint8Array;
}

/** Bytes the pixels need; null when the size cannot be a real frame (beyond a safe integer). */
export function expectedPayload(width: number, height: number, format: FrameHeader['format']): number | null {
  const pixels = width * height;
  const bytes = format === 'BGRA' ? pixels * 4 : pixels + width * Math.floor(height / 2);
  return Number.isSafeInteger(bytes) ? bytes : null;
}

/** The frame's header and a view of its pixels, or null when the buffer does not match its header. */
export function readFrame(buffer: ArrayBuffer): FrameHeader | null {
  if (buffer.byteLength <= FRAME_HEADER_BYTES) return null;
  const view = new DataView(buffer);
  const width = view.getUint32(0, true);
  const height = view.getUint32(4, true);
  const length = view.getUint32(12, true);
  const code = view.getUint32(24, true);
  if (width === 0 || height === 0 || (code !== 0 && code !== 1)) return null;
  const format = code === 0 ? 'BGRA' : 'NV12';
  if (length !== buffer.byteLength - FRAME_HEADER_BYTES || length !== expectedPayload(width, height, format)) return null;
  return {
    width,
    height,
    sequence: view.getUint32(8, true),
    captureUs: Number(view.getBigUint64(16, true)),
    format,
    payload: new Uint8Array(buffer, FRAME_HEADER_BYTES, length),
  };
}

/** Builds a frame buffer; the shell's side of the format, used by tests and the benchmark. */
export function writeFrame(width: number, height: number, sequence: number, captureUs: number, format: FrameHeader['format'], pixels?: Uint8Array): ArrayBuffer {
  const size = expectedPayload(width, height, format) ?? 0;
  const buffer = new ArrayBuffer(FRAME_HEADER_BYTES + size);
  const view = new DataView(buffer);
  view.setUint32(0, width, true);
  view.setUint32(4, height, true);
  view.setUint32(8, sequence >>> 0, true);
  view.setUint32(12, size, true);
  view.setBigUint64(16, BigInt(Math.max(0, Math.round(captureUs))), true);
  view.setUint32(24, format === 'BGRA' ? 0 : 1, true);
  if (pixels) new Uint8Array(buffer, FRAME_HEADER_BYTES).set(pixels.subarray(0, size));
  return buffer;
}
