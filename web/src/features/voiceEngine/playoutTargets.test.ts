import { describe, expect, it } from 'vitest';
import { PlayoutTargets, type PlayoutSample } from './playoutTargets';

const sample = (loss: number | null, concealment: number | null = null, loweringAllowed = true): PlayoutSample => ({ loss, concealment, loweringAllowed });

/** The target a receiver holds after each poll. */
function run(samples: PlayoutSample[], targets = new PlayoutTargets()): number[] {
  let current = targets.remembered('anna');
  return samples.map((next) => (current = targets.next('R1', 'anna', next) ?? current));
}

describe('the playout delay target', () => {
  it('2 % loss for three polls moves to 0.045 s; after the loss stops it falls back only when the streak has decayed and two polls agree', () => {
    expect(run([sample(0.02), sample(0.02), sample(0.02), sample(0), sample(0), sample(0), sample(0)])).toEqual([0.02, 0.045, 0.045, 0.045, 0.045, 0.02, 0.02]);
  });

  it.each([
    ['concealment counts like loss', [sample(null, 0.05), sample(0, 0.05)], [0.02, 0.045]],
    ['1 % exactly is not impaired', [sample(0.01), sample(0.01), sample(0.01)], [0.02, 0.02, 0.02]],
    ['an unknown poll changes nothing', [sample(0.02), sample(null), sample(0.02)], [0.02, 0.02, 0.045]],
  ])('%s', (_name, samples, targets) => expect(run(samples)).toEqual(targets));

  it('statistics that cannot be trusted never lower the target; an unknown poll between two agreeing ones neither counts nor parts them', () => {
    const raised = [sample(0.05), sample(0.05)];
    expect(run([...raised, sample(0), sample(0, null, false), sample(0, null, false), sample(0, null, false)])).toEqual([0.02, 0.045, 0.045, 0.045, 0.045, 0.045]);
    expect(run([...raised, sample(0), sample(0), sample(null), sample(0)]).slice(-3)).toEqual([0.045, 0.045, 0.02]);
  });

  it("a new receiver of the person starts from the person's last target", () => {
    const targets = new PlayoutTargets();
    run([sample(0.05), sample(0.05)], targets);
    expect(targets.remembered('anna')).toBe(0.045);
    targets.keepOnly(new Set());
    expect(targets.next('R2', 'anna', sample(0.05))).toBeNull();
    expect(targets.remembered('boris')).toBe(0.02);
  });
});
