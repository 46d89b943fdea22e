import { describe, expect, it, vi } from 'vitest';
import { fakeRoomFactory } from './fakeRoomForTests';
import { loadVoiceRoom, provideVoiceRoom, provideVoiceRoomLoader } from './roomSeam';

describe('the engine behind the seam', () => {
  it('is loaded once on first need, and a failed load is tried again on the next', async () => {
    const factory = fakeRoomFactory({ handlers: null, calls: [] });
    let stop = () => undefined as void;
    const load = vi
      .fn<() => Promise<unknown>>()
      .mockRejectedValueOnce(new Error('chunk failed'))
      .mockImplementation(async () => {
        stop = provideVoiceRoom(factory);
      });
    provideVoiceRoomLoader(load);
    await expect(loadVoiceRoom()).rejects.toThrow('chunk failed');
    const [first, second] = await Promise.all([loadVoiceRoom(), loadVoiceRoom()]);
    expect([first, second]).toEqual([factory, factory]);
    expect(await loadVoiceRoom()).toBe(factory);
    expect(load).toHaveBeenCalledTimes(2);
    stop();
    provideVoiceRoomLoader(async () => undefined);
    expect(await loadVoiceRoom()).toBeNull();
  });
});
