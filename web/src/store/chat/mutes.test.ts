// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { installFrameHandlers, onEvent } from '../session/frames';
import { isMuted } from './notifyLevels';
import { loadMutes, setMuteFor, unmute, resetMutes } from './mutes';
import { rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

installFrameHandlers();

setupRestStub();

/** A fetch whose answers wait until the test lets them go. */
function heldFetch() {
  const waiting: ((response: Response) => void)[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(() => new Promise<Response>((resolve) => waiting.push(resolve))),
  );
  return {
    waiting,
    release: (status: number) => waiting.shift()!(new Response(JSON.stringify(status < 300 ? { ok: true } : { error: 'nope' }), { status })),
  };
}

describe('mutes', () => {
  it.each([
    ['mentions', { c1: '2030-01-01T00:00:00.000Z' }, {}],
    ['none', { c1: '2030-01-01T00:00:00.000Z' }, { c1: 'none' }],
    ['all', {}, { c1: 'all' }],
  ] as const)('level %s is applied at once and sent', async (level, mutes, levels) => {
    setApp({ mutes: { c1: null }, muteLevels: {} });
    await setMuteFor('c1', '2030-01-01T00:00:00.000Z', level, 900_000);
    expect(app().mutes).toEqual(mutes);
    expect(app().muteLevels).toEqual(levels);
    expect(rest.fetches[0]).toMatchObject({ url: expect.stringContaining('/api/me/mute'), method: 'PUT', body: { targetId: 'c1', until: '2030-01-01T00:00:00.000Z', level, forMs: 900_000 } });
  });

  it('a refusal restores the previous values, a server error keeps them and says it is unconfirmed', async () => {
    setApp({ mutes: { g1: null }, muteLevels: { g1: 'none' } });
    rest.answer = () => ({ status: 403, body: { error: 'forbidden' } });
    await unmute('g1');
    expect(app().mutes).toEqual({ g1: null });
    expect(app().muteLevels).toEqual({ g1: 'none' });
    expect(rest.fetches[0]).toMatchObject({ method: 'DELETE', body: { targetId: 'g1' } });

    rest.answer = () => ({ status: 500 });
    await setMuteFor('c2', null);
    expect(app().mutes.c2).toBeNull();
    expect(app().toasts.map((toast) => toast.id)).toContain('mute-unconfirmed-c2');
  });

  it('a refusal does not undo a newer change of the same target', async () => {
    setApp({ mutes: { c1: '2031-01-01T00:00:00.000Z' } });
    const held = heldFetch();
    const first = setMuteFor('c1', null, 'none');
    const second = unmute('c1');
    await vi.waitFor(() => expect(held.waiting).toHaveLength(2));
    held.release(400);
    await first;
    expect(app().mutes).toEqual({});
    held.release(200);
    await second;
    expect(app().mutes).toEqual({});
  });

  it('the seventeenth change in flight is refused with a toast, and a load waits for the changes', async () => {
    const held = heldFetch();
    const changes = Array.from({ length: 16 }, (_, index) => setMuteFor(`c${index}`, null));
    await vi.waitFor(() => expect(held.waiting).toHaveLength(16));
    expect(await setMuteFor('late', null)).toBe(false);
    expect(app().toasts.find((toast) => toast.id === 'mute-busy')).toMatchObject({ where: 'настройки уведомлений' });
    expect(app().mutes.late).toBeUndefined();
    expect(await loadMutes({ mutes: {}, levels: {} })).toBe(false);
    for (let index = 0; index < 16; index += 1) held.release(200);
    await Promise.all(changes);
    expect(await loadMutes({ mutes: { x: null }, levels: { x: 'none' } })).toBe(true);
    expect(app().muteLevels).toEqual({ x: 'none' });
    resetMutes();
  });

  it('a mute ends at its time without a reload, also beyond the longest timer wait', () => {
    const now = Date.now();
    const soon = new Date(now + 60_000).toISOString();
    const far = new Date(now + 3_000_000_000).toISOString();
    onEvent({ t: 'mute:set', d: { targetId: 'c1', until: soon, level: 'mentions' } });
    setApp((state) => ({ mutes: { ...state.mutes, g1: far } }));
    expect(isMuted('c1')).toBe(true);
    vi.advanceTimersByTime(60_000);
    expect(app().mutes.c1).toBeUndefined();
    expect(isMuted('c1')).toBe(false);
    vi.advanceTimersByTime(2_000_000_000);
    expect(app().mutes.g1).toBe(far);
    vi.advanceTimersByTime(1_000_000_000);
    expect(app().mutes.g1).toBeUndefined();
  });
});
