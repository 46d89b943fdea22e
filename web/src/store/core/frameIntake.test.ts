// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers } from '../session/frames';
import { watchPresenceChanges } from '../people';
import { Feed } from '../chat/messageFeed';
import { dropHeldFrames, takeGatewayFrame } from './frameIntake';
import { receiveGatewayFrame } from './frames';
import { afterFrames, holdingEffects } from './burstEffects';
import { ownEntry, withOwnEntry } from './keyed';
import { app, initialAppState, inOneWrite, peekApp, setApp, useApp, writableCopy } from './useApp';

const notices = vi.hoisted(() => ({ shown: [] as { title: string; body: string; tag?: string }[], flashes: 0 }));
vi.mock('../../services/push/presenter/notify', async (original) => ({
  ...(await original<object>()),
  notify: (title: string, body: string, options: { tag?: string }) => notices.shown.push({ title, body, tag: options.tag }),
}));
vi.mock('../../services/desktop/desktopActions', async (original) => ({
  ...(await original<object>()),
  flashTaskbar: () => (notices.flashes += 1),
}));

// Fake timers run animation frames every 16 ms.
const nextFrame = () => vi.advanceTimersByTime(17);
const presence = (userId: string, online: boolean) => ({ t: 'presence', d: { userId, online } });
const message = (n: number, channelId: string) => ({
  t: 'msg:new',
  d: { message: { id: String(1_700_000_000_000_000 + n), channelId, authorId: '76561198000000002', authorName: 'Борис', content: `сообщение ${n}`, createdAt: new Date(Date.UTC(2026, 0, 1, 0, 0, n)).toISOString() } },
});
let visibility: DocumentVisibilityState = 'visible';

beforeAll(async () => {
  installFrameHandlers();
  await loadWireValidation();
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
});

beforeEach(() => {
  vi.useFakeTimers();
  visibility = 'visible';
  notices.shown.length = 0;
  notices.flashes = 0;
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } });
  useApp.setState({ ...initialAppState(), messages: { c1: Feed.empty, c2: Feed.empty } }, true);
});

afterEach(() => {
  dropHeldFrames();
  vi.useRealTimers();
});

describe('frames from the connection', () => {
  it('are applied at the next animation frame, in order, and the listeners hear of them once', () => {
    const heard = vi.fn();
    const stop = useApp.subscribe(heard);
    for (const frame of [presence('u1', true), presence('u2', true), presence('u1', false)]) takeGatewayFrame(frame);
    expect(app().presence).toEqual({});
    nextFrame();
    stop();
    expect(app().presence).toEqual({ u1: false, u2: true });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it('keep coming where the page gets no animation frames', () => {
    const frame = vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 1);
    takeGatewayFrame(presence('u1', true));
    vi.advanceTimersByTime(99);
    expect(app().presence).toEqual({});
    vi.advanceTimersByTime(1);
    expect(app().presence).toEqual({ u1: true });
    frame.mockRestore();
  });

  it('are cut into slices of a burst, each heard once, all in order at the end', () => {
    let clock = 0;
    // Every look at the clock finds 5 ms gone: a slice ends at its second look.
    const now = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 5));
    const heard = vi.fn();
    const stop = useApp.subscribe(heard);
    for (let n = 0; n < 100; n += 1) takeGatewayFrame(message(n, 'c1'));
    nextFrame();
    const first = app().messages.c1.length;
    expect(first).toBeGreaterThan(0);
    expect(first).toBeLessThan(100);
    for (let frame = 0; frame < 20 && app().messages.c1.length < 100; frame += 1) nextFrame();
    stop();
    now.mockRestore();
    const ids = app().messages.c1.toArray().map((row) => row.id);
    expect(ids).toEqual(Array.from({ length: 100 }, (_, n) => String(1_700_000_000_000_000 + n)));
    expect(heard.mock.calls.length).toBeGreaterThan(1);
    expect(heard.mock.calls.length).toBeLessThan(100);
  });

  it('go in at once when the page is hidden', () => {
    visibility = 'hidden';
    takeGatewayFrame(presence('u1', true));
    expect(app().presence).toEqual({ u1: true });
  });

  it('survive a frame whose handler throws: the ones around it are applied', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    watchPresenceChanges((userIds) => {
      if (userIds.includes('bad')) throw new Error('boom');
    });
    for (const frame of [presence('u1', true), presence('bad', true), presence('u2', true)]) takeGatewayFrame(frame);
    nextFrame();
    expect(app().presence).toEqual({ u1: true, u2: true });
    expect(error).toHaveBeenCalledWith(expect.stringContaining('presence'), expect.any(Error));
    error.mockRestore();
  });

  it('held at the end of a session are dropped', () => {
    takeGatewayFrame(presence('u1', true));
    dropHeldFrames();
    nextFrame();
    vi.advanceTimersByTime(200);
    expect(app().presence).toEqual({});
  });

  it('of a burst make one system notice per channel, with its last message, and one taskbar flash', () => {
    for (const frame of [message(1, 'c1'), message(2, 'c2'), message(3, 'c1')]) takeGatewayFrame(frame);
    nextFrame();
    expect(notices.shown.map(({ body, tag }) => [tag, body])).toEqual([
      ['msg:c2', 'сообщение 2'],
      ['msg:c1', 'сообщение 3'],
    ]);
    expect(notices.flashes).toBe(1);
    expect(app().unread).toEqual({ c1: 2, c2: 1 });
  });
});

describe('effects held while frames are applied', () => {
  it('run at once outside a burst, and only the last of each key after one', () => {
    const ran: string[] = [];
    afterFrames('a', () => ran.push('a0'));
    holdingEffects(() => {
      afterFrames('a', () => ran.push('a1'));
      afterFrames('b', () => ran.push('b1'));
      afterFrames('a', () => ran.push('a2'));
      afterFrames('c', () => {
        throw new Error('boom');
      });
      afterFrames('d', () => ran.push('d1'));
    });
    expect(ran).toEqual(['a0', 'b1', 'a2', 'd1']);
  });
});

describe('writes inside one update', () => {
  it('grow a feed in place only while no one else has it: a feed a reader was given, or one already in the store, stays as it was', () => {
    const ids = (feed: Feed | undefined) => feed?.map((row) => row.id.slice(-2));
    inOneWrite(() => ['1', '2'].forEach((n) => receiveGatewayFrame(message(Number(n), 'c1'))));
    const stored = useApp.getState().messages.c1;
    let seen: Feed | undefined;
    inOneWrite(() => {
      receiveGatewayFrame(message(3, 'c1'));
      receiveGatewayFrame(message(4, 'c1'));
      seen = app().messages.c1;
      receiveGatewayFrame(message(5, 'c1'));
      receiveGatewayFrame(message(6, 'c1'));
    });
    expect(ids(stored)).toEqual(['01', '02']);
    expect(ids(seen)).toEqual(['01', '02', '03', '04']);
    expect(seen?.length).toBe(4);
    expect(ids(useApp.getState().messages.c1)).toEqual(['01', '02', '03', '04', '05', '06']);
  });

  it('never change a state a reader was given, and all of them land', () => {
    let seen: ReturnType<typeof app> | null = null;
    inOneWrite(() => {
      setApp({ wsPing: 1 });
      setApp({ wsUp: true });
      seen = app();
      setApp({ wsPing: 2 });
    });
    expect(seen!.wsPing).toBe(1);
    expect(useApp.getState()).toMatchObject({ wsPing: 2, wsUp: true });
  });

  it('copy a record once for writes that follow each other, and again after a reader looked', () => {
    const before = useApp.getState().presence;
    let given: Record<string, boolean> = {};
    inOneWrite(() => {
      const first = writableCopy(app().presence);
      first.u1 = true;
      setApp({ presence: first });
      const second = writableCopy(first);
      expect(second).toBe(first);
      given = app().presence;
      const third = writableCopy(given);
      third.u2 = true;
      setApp({ presence: third });
      expect(third).not.toBe(given);
    });
    expect(before).toEqual({});
    expect(given).toEqual({ u1: true });
    expect(useApp.getState().presence).toEqual({ u1: true, u2: true });
    expect(writableCopy(useApp.getState().presence)).not.toBe(useApp.getState().presence);
  });

  it('a peek leaves the update its copies: keyed writes around it copy the record once, and no one outside sees them before the end', () => {
    const before = useApp.getState().unread;
    const made: Record<string, number>[] = [];
    inOneWrite(() => {
      for (const channelId of ['c1', 'c2', 'c1']) {
        const count = ownEntry(peekApp().unread, channelId) ?? 0;
        setApp((state) => {
          made.push(withOwnEntry(state.unread, channelId, count + 1));
          return { unread: made.at(-1) };
        });
      }
      expect(useApp.getState().unread).toBe(before);
    });
    expect(made[1]).toBe(made[0]);
    expect(made[2]).toBe(made[0]);
    expect(before).toEqual({});
    expect(useApp.getState().unread).toEqual({ c1: 2, c2: 1 });
    expect(withOwnEntry(useApp.getState().unread, 'c3', 1)).not.toBe(useApp.getState().unread);
  });
});
