import { expect, it } from 'vitest';
import { createGeneration } from './generation';

it('gives a new count after each move, and a capture goes stale with the first move', () => {
  const generation = createGeneration();
  const start = generation.current();
  const captured = generation.capture();
  generation.advance();
  const middle = generation.current();
  generation.advance();
  expect(new Set([start, middle, generation.current()]).size).toBe(3);
  expect(captured()).toBe(false);
  expect(generation.capture()()).toBe(true);
});
