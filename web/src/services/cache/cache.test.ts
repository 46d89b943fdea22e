// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cachedRead, resetReadCache } from './readCache';
import { friendRequestCursor, unseenFriendRequests } from './friendRequests';
import { groupOperationFor } from './groupOperationIds';
import { bindStreamerMode, maskNotification, setStreamerMode } from './streamerMode';
import { readVoiceKey, writeVoiceKey } from './voiceDeviceStores';

afterEach(() => {
  vi.useRealTimers();
  resetReadCache();
  localStorage.clear();
});

describe('cachedRead', () => {
  it('joins a request within 15 s and starts another after', async () => {
    vi.useFakeTimers();
    const loader = vi.fn(() => new Promise<string>(() => undefined));
    void cachedRead('k', 60_000, loader);
    vi.advanceTimersByTime(1000);
    void cachedRead('k', 60_000, loader);
    expect(loader).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(16_000);
    void cachedRead('k', 60_000, loader);
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it('does not cache null, and a request begun before a reset fills nothing', async () => {
    const nothing = vi.fn(async () => null);
    expect(await cachedRead('n', 60_000, nothing)).toBeNull();
    await cachedRead('n', 60_000, nothing);
    expect(nothing).toHaveBeenCalledTimes(2);

    let release!: (value: string) => void;
    const pending = cachedRead('r', 60_000, () => new Promise<string>((resolve) => (release = resolve)));
    resetReadCache();
    release('old');
    expect(await pending).toBe('old');
    const fresh = vi.fn(async () => 'new');
    expect(await cachedRead('r', 60_000, fresh)).toBe('new');
    expect(fresh).toHaveBeenCalledTimes(1);
  });
});

describe('device markers', () => {
  it('a request dated with an offset and a space becomes its UTC cursor', () => {
    expect(friendRequestCursor({ steamId64: '76561198000000001', requestedAt: '2026-01-05 10:00:00+03:00' })).toBe(
      '2026-01-05T07:00:00.000000Z|76561198000000001',
    );
    expect(friendRequestCursor({ steamId64: 'x', requestedAt: 'yesterday' })).toBeNull();
  });

  it('counts unseen requests after the cursor', () => {
    const requests = [
      { steamId64: 'a', requestedAt: '2026-01-05T10:00:00Z' },
      { steamId64: 'b', requestedAt: '2026-01-04T10:00:00Z' },
    ];
    expect(unseenFriendRequests(requests, 2, null, new Set())).toBe(2);
    expect(unseenFriendRequests(requests, 5, '2026-01-04T10:00:00.000000Z|b', new Set())).toBe(1);
  });

  it('reuses a group operation id for the same members in any order', () => {
    const now = Date.now();
    const first = groupOperationFor('create', ['b', 'a'], now);
    expect(groupOperationFor('create', ['a', 'b', 'a'], now + 1000)).toBe(first);
    expect(groupOperationFor('create', ['a', 'b'], now + 86_400_000)).not.toBe(first);
  });

  it('streamer mode masks all but call notifications', () => {
    bindStreamerMode('u1');
    setStreamerMode(true);
    expect(maskNotification('Алиса', 'привет', 'msg:1')).toEqual({ title: 'QUORIN', body: 'Новое уведомление' });
    expect(maskNotification('Звонок', 'Алиса', 'call:1')).toEqual({ title: 'Звонок', body: 'Алиса' });
    expect(localStorage.getItem('quoval_streamer:u1')).toBe('1');
  });

  it('guarded voice keys refuse unknown keys and long values', () => {
    expect(writeVoiceKey('quoval_audio_ns', 'rnnoise')).toBe(true);
    expect(readVoiceKey('quoval_audio_ns')).toBe('rnnoise');
    expect(writeVoiceKey('quoval_other', 'x')).toBe(false);
    expect(writeVoiceKey('quoval_audio_ns', 'x'.repeat(65))).toBe(false);
  });
});
