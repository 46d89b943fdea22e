import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { sha256Short, нулевыхБит } from './sha256Block';

describe('sha256Short', () => {
  it.each(['', 'abc', 'соль:12345', 'x'.repeat(55)])('matches the standard digest for %j', (text) => {
    const expected = createHash('sha256').update(text, 'utf8').digest('hex');
    expect(Buffer.from(sha256Short(text)).toString('hex')).toBe(expected);
  });

  it('refuses a text longer than one block', () => {
    expect(() => sha256Short('x'.repeat(56))).toThrow('строка длиннее одного блока');
  });

  it.each([
    [[0, 0, 0xff], 16],
    [[0x0f], 4],
    [[0x80], 0],
    [[0, 0], 16],
  ])('counts the leading zero bits of %j as %d', (bytes, zeros) => {
    expect(нулевыхБит(new Uint8Array(bytes))).toBe(zeros);
  });
});
