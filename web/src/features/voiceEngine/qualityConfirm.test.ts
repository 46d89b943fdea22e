import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QualityLevel } from '../../store/voice';
import { qualityHolds } from '../../store/voice/qualityHold';
import { QualityConfirmation } from './qualityConfirm';

describe('the quality confirmation', () => {
  let updates: number[];
  let confirm: QualityConfirmation;

  beforeEach(() => {
    vi.useFakeTimers();
    updates = [];
    confirm = new QualityConfirmation(() => updates.push(Date.now()));
  });

  afterEach(() => {
    confirm.stop();
    vi.useRealTimers();
  });

  it('sends one more update 5 s after the icon or the SDK level changed, and none for the same levels', async () => {
    const start = Date.now();
    confirm.note('excellent', 'excellent');
    await vi.advanceTimersByTimeAsync(1000);
    confirm.note('poor', 'excellent');
    await vi.advanceTimersByTimeAsync(4000);
    confirm.note('poor', 'excellent');
    expect(updates).toEqual([]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(updates).toEqual([start + 6000]);
    confirm.note('poor', 'good');
    await vi.advanceTimersByTimeAsync(5000);
    expect(updates).toHaveLength(2);
    confirm.note('poor', 'good');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(updates).toHaveLength(2);
  });

  it('lets the store show a drop that lasts 6 s from the confirming update alone', async () => {
    const shown = qualityHolds();
    let store: string = 'unknown';
    const emit = (quality: QualityLevel) => {
      confirm.note(quality, 'excellent');
      store = shown({ quality, качествоLiveKit: 'excellent', confirmedReceiveImpairment: false, rtt: null }, [], Date.now()).quality;
    };
    let current: QualityLevel = 'excellent';
    confirm = new QualityConfirmation(() => emit(current));
    emit('excellent');
    await vi.advanceTimersByTimeAsync(1000);
    current = 'poor';
    emit(current);
    await vi.advanceTimersByTimeAsync(4999);
    expect(store).toBe('excellent');
    await vi.advanceTimersByTimeAsync(1);
    expect(store).toBe('poor');
  });
});
