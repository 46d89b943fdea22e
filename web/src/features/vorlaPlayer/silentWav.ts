// A short silent sound (8 kHz, mono, 8-bit, 400 samples) a user's click plays once, so that the
// browser lets later starts of the player through.
const RATE = 8000;
const SAMPLES = 400;

export function silentWavBytes(): Uint8Array {
  const bytes = new Uint8Array(44 + SAMPLES);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) => [...value].forEach((char, i) => view.setUint8(at + i, char.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, 36 + SAMPLES, true);
  text(8, 'WAVEfmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, RATE, true);
  view.setUint32(28, RATE, true);
  view.setUint16(32, 1, true);
  view.setUint16(34, 8, true);
  text(36, 'data');
  view.setUint32(40, SAMPLES, true);
  // Unsigned 8-bit silence sits at the middle value.
  bytes.fill(128, 44);
  return bytes;
}

let url: string | null = null;
export function silentWavUrl(): string {
  url ??= `data:audio/wav;base64,${btoa(String.fromCharCode(...silentWavBytes()))}`;
  return url;
}
