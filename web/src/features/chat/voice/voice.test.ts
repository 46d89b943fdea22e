import { describe, expect, it } from 'vitest';
import { holdStep } from './recordGesture';
import { levelOf, waveformPoints } from './voiceLevels';
import { micReason } from './voiceRecorder';
import { pcmВWav16 } from './voiceWav';

describe('voice notes', () => {
  it.each([
    [-91, 0, 'отменено'],
    [-90, 0, 'держу'],
    [0, -71, 'закреплено'],
    [0, -70, 'держу'],
    [40, 30, 'держу'],
  ])('a hold moved by (%d, %d) is "%s"', (dx, dy, gesture) => {
    expect(holdStep(100, 100, 100 + dx, 100 + dy).жест).toBe(gesture);
  });

  it('the composer follows the finger only left and up', () => {
    expect(holdStep(0, 0, -30, -20)).toEqual({ жест: 'держу', сдвиг: -30, подъём: -20 });
    expect(holdStep(0, 0, 30, 20)).toEqual({ жест: 'держу', сдвиг: 0, подъём: 0 });
  });

  it('levels map −48..0 dB to 0..1; waveforms keep at most 256 points by maxima', () => {
    expect(levelOf([0, 1, -0.5])).toBe(1);
    expect(levelOf(new Float32Array(16))).toBe(0);
    expect(levelOf([10 ** (-24 / 20)])).toBeCloseTo(0.5, 5);
    const points = waveformPoints(Array.from({ length: 512 }, (_, i) => (i % 2 === 0 ? 1 : 0)));
    expect(points).toHaveLength(256);
    expect(points.every((value) => value === 255)).toBe(true);
    expect([...waveformPoints([0.5, 2, -1])]).toEqual([128, 255, 0]);
  });

  it.each([
    ['NotAllowedError', 'запрещено'],
    ['SecurityError', 'запрещено'],
    ['NotFoundError', 'нет-микрофона'],
    ['OverconstrainedError', 'нет-микрофона'],
    ['NotReadableError', 'занят'],
    ['AbortError', 'занят'],
    ['NotSupportedError', 'не-умеет'],
    ['TypeError', 'не-умеет'],
    ['SomethingElse', 'сбой'],
  ])('a microphone refusal %s reads "%s"', (name, reason) => {
    expect(micReason(new DOMException('x', name))).toBe(reason);
  });

  it('writes a 44-byte mono 16-bit header and rounds and clamps the averaged samples', () => {
    const wav = pcmВWav16([Float32Array.from([1, -1, 0.5, 2]), Float32Array.from([1, -1, -0.5, 2])], 48_000);
    const view = new DataView(wav.buffer);
    const text = (at: number) => String.fromCharCode(...wav.subarray(at, at + 4));
    expect([text(0), text(8), text(12), text(36)]).toEqual(['RIFF', 'WAVE', 'fmt ', 'data']);
    expect([view.getUint32(4, true), view.getUint16(22, true), view.getUint32(24, true), view.getUint32(28, true), view.getUint16(34, true), view.getUint32(40, true)]).toEqual([44, 1, 48_000, 96_000, 16, 8]);
    expect([0, 1, 2, 3].map((i) => view.getInt16(44 + 2 * i, true))).toEqual([32767, -32768, 0, 32767]);
  });
});
