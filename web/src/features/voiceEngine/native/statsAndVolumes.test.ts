import { describe, expect, it } from 'vitest';
import { peerVolumeList } from './peerVolumes';
import { diffNativeStats, inboundLossOf } from './statsDiff';

const track = (name: string, figures: Partial<Record<'received' | 'lost' | 'loud_concealed' | 'samples' | 'jb_delay_s' | 'jb_emitted', number>>) => ({
  track: name, received: 0, lost: 0, loud_concealed: 0, samples: 0, jb_delay_s: 0, jb_emitted: 0, ...figures,
});

describe('the native statistics differ', () => {
  it('takes the worst jitter-buffer delay and concealment since the previous reply', () => {
    const first = diffNativeStats({ inbound_loss: [track('a', { received: 10, samples: 1000, jb_delay_s: 1, jb_emitted: 100 }), track('b', { received: 10, samples: 1000, jb_delay_s: 1, jb_emitted: 100 })] }, new Map());
    expect(first).toMatchObject({ jitterBufferMs: null, concealment: null });
    const second = diffNativeStats(
      { inbound_loss: [track('a', { received: 20, samples: 2000, loud_concealed: 100, jb_delay_s: 3, jb_emitted: 200 }), track('b', { received: 20, samples: 2000, loud_concealed: 10, jb_delay_s: 1.5, jb_emitted: 200 })] },
      first.snapshot,
    );
    expect(second.jitterBufferMs).toBeCloseTo(20);
    expect(second.concealment).toBeCloseTo(0.1);
  });

  it.each([
    ['a track whose received went down', [track('a', { received: 5, samples: 2000, loud_concealed: 500, jb_delay_s: 9, jb_emitted: 200 })]],
    ['a track named twice', [track('a', { received: 20, samples: 2000, loud_concealed: 500 }), track('a', { received: 20, samples: 2000 })]],
    ['a negative figure', [track('a', { received: 20, samples: 2000, loud_concealed: -1 })]],
  ])('skips %s', (_name, list) => {
    const previous = inboundLossOf({ inbound_loss: [track('a', { received: 10, samples: 1000, jb_delay_s: 1, jb_emitted: 100 })] });
    expect(diffNativeStats({ inbound_loss: list }, previous)).toMatchObject({ jitterBufferMs: null, concealment: null });
  });

  it('reads a reply without the list as nothing', () => {
    expect(diffNativeStats(null, new Map()).snapshot.size).toBe(0);
  });
});

describe('the peer volume list', () => {
  it('pairs each person once with their audio leg, muted people first, leaving out 1 and unreadable volumes', () => {
    const volumes = new Map([['anna', 0.5], ['boris', 0], ['vera', 1], ['gleb', Number.NaN], ['dina', 3]]);
    expect(peerVolumeList(['anna', 'boris', 'anna', 'vera', 'gleb', 'dina', 'egor'], (base) => volumes.get(base))).toEqual([['boris~a', 0], ['anna~a', 0.5], ['dina~a', 2]]);
  });

  it('keeps at most 256 pairs', () => {
    const people = Array.from({ length: 300 }, (_, index) => `p${index}`);
    expect(peerVolumeList(people, () => 0.5)).toHaveLength(256);
  });
});
