import { describe, expect, it, vi } from 'vitest';
import { MicSlot } from './micSlot';

const track = () => {
  const t = { enabled: true, stopped: false, stop: vi.fn(() => void (t.stopped = true)), clone: () => track() };
  return t;
};
const asTrack = (t: ReturnType<typeof track>) => t as unknown as MediaStreamTrack;

describe('MicSlot', () => {
  it('stops every clone it held once the output takes over, restarts or goes', () => {
    const held = track();
    const slot = new MicSlot(asTrack(held), asTrack(track()), { restarted: vi.fn(), released: vi.fn() });
    slot.take(asTrack(track()), asTrack(track()));
    expect(held.stopped).toBe(true);

    const next = track();
    slot.restart({ track: asTrack(next) });
    const restartClone = slot.processedTrack as unknown as ReturnType<typeof track>;
    expect(next.enabled).toBe(false);
    expect(restartClone.stopped).toBe(false);
    void slot.destroy();
    expect(restartClone.stopped).toBe(true);
  });

  it('keeps the output when only the audio context changed', () => {
    const raw = track();
    const restarted = vi.fn();
    const slot = new MicSlot(asTrack(track()), asTrack(raw), { restarted, released: vi.fn() });
    const output = asTrack(track());
    slot.take(output, asTrack(raw));
    slot.restart({ track: asTrack(raw) });
    expect(slot.processedTrack).toBe(output);
    expect(restarted).not.toHaveBeenCalled();
  });
});
