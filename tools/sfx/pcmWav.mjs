// A 16-bit mono WAV file from a sample function: the interface sounds, and the fake audio of the
// browser tests and the benchmarks (plain JavaScript, so the benchmarks run it without a build).
import { Buffer } from 'node:buffer';

/** @param {number} rate @param {number} samples @param {(index: number) => number} sample */
export function pcmWav(rate, samples, sample) {
  const bytes = Buffer.alloc(44 + samples * 2);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(bytes.length - 8, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i += 1) bytes.writeInt16LE(Math.round(sample(i)), 44 + i * 2);
  return bytes;
}
