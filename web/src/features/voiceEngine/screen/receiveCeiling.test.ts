import { describe, expect, it } from 'vitest';
import { newCeiling, ceilingStep } from './receiveCeiling';

/** Two seconds of a stream at `bits` per second received with `loss` of the packets lost. */
function poll(state: ReturnType<typeof newCeiling>, at: { received: number; lost: number; bytes: number; t: number }, bits: number, loss: number) {
  const packets = 1000;
  const next = { received: at.received + packets * (1 - loss), lost: at.lost + packets * loss, bytes: at.bytes + (bits * 2) / 8, t: at.t + 2000 };
  return { sent: ceilingStep(state, next), at: next };
}

describe('receive ceiling', () => {
  it('sets 0.85 × the received rate at 10 % loss of 3 Mbit/s offered and blocks raises beyond 92 % of it for 60 s', () => {
    const state = newCeiling();
    let at = { received: 0, lost: 0, bytes: 0, t: 0 };
    expect(ceilingStep(state, at)).toBe(0);
    const received = 3_000_000 * 0.9;
    let step = poll(state, at, received, 0.1);
    expect(state.потолокБит).toBeCloseTo(received * 0.85);
    expect(step.sent).toBe(Math.round((received * 0.85) / 1000));
    at = step.at;
    for (let index = 0; index < 20; index += 1) {
      step = poll(state, at, state.потолокБит ?? 0, 0);
      at = step.at;
    }
    expect(state.потолокБит).toBeCloseTo(received * 0.92);
    for (let index = 0; index < 15; index += 1) {
      step = poll(state, at, state.потолокБит ?? 0, 0);
      at = step.at;
    }
    expect(state.потолокБит ?? 0).toBeGreaterThan(received * 0.92);
  });

  it('forgets a pair more than 30 s apart and sends no ceiling without loss', () => {
    const state = newCeiling();
    ceilingStep(state, { received: 0, lost: 0, bytes: 0, t: 0 });
    expect(ceilingStep(state, { received: 1000, lost: 500, bytes: 10_000_000, t: 31_000 })).toBe(0);
    expect(state.потолокБит).toBeNull();
  });
});
