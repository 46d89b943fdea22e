// 16-bit PCM WAV of decoded sound: several channels are averaged into one.
export function pcmВWav16(channels: readonly Float32Array[], sampleRate: number): Uint8Array {
  const samples = channels.length === 0 ? 0 : Math.min(...channels.map((channel) => channel.length));
  const bytes = new Uint8Array(44 + samples * 2);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) => [...value].forEach((char, i) => view.setUint8(at + i, char.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, bytes.length - 8, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, samples * 2, true);
  for (let i = 0; i < samples; i += 1) {
    let sum = 0;
    for (const channel of channels) sum += channel[i];
    const s = Math.min(1, Math.max(-1, sum / channels.length));
    view.setInt16(44 + i * 2, s < 0 ? Math.floor(s * 32768 + 0.5) : Math.floor(s * 32767 + 0.5), true);
  }
  return bytes;
}
