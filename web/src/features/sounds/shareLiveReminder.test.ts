import { describe, expect, it, vi } from 'vitest';
import { createShareLiveReminder, REMIND_EVERY_MS } from './shareLiveReminder';

describe('the share-live reminder', () => {
  it('sounds on leaving the window during a whole-screen share, at most once every five minutes', () => {
    let t = 1_000;
    const remind = vi.fn();
    const reminder = createShareLiveReminder(() => t, remind);
    reminder.left(false);
    expect(remind).not.toHaveBeenCalled();
    reminder.left(true);
    t += REMIND_EVERY_MS - 1;
    reminder.left(true);
    expect(remind).toHaveBeenCalledTimes(1);
    t += 1;
    reminder.left(true);
    expect(remind).toHaveBeenCalledTimes(2);
  });
});
