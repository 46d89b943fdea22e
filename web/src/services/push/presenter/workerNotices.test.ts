// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bindStreamerMode } from '../../cache/streamerMode';
import { handleNotificationClick } from './clickRegistry';
import { clearAllNotifications, clearShownNotifications, notify, pruneStaleNotifications, withdrawMessages, withdrawTag } from './notify';
import { pagePrefix } from './presenterSession';

const CHROME = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';

interface Shown {
  title: string;
  tag: string;
  body: string;
  badge?: string;
  renotify?: boolean;
  silent?: boolean;
  data: { url?: string; сообщение?: string; щелчок?: number; сеанс?: string };
  close(): void;
}

// The browser's registration as far as the presenter uses it: a newer notification of a tag
// replaces the older one.
class FakeRegistration {
  shown: Shown[] = [];
  showing: Promise<void> | null = null;
  failShow = false;
  async showNotification(title: string, options: Omit<Shown, 'title' | 'close'>): Promise<void> {
    if (this.failShow) throw new TypeError('no permission');
    await this.showing;
    this.push({ title, ...options });
  }
  async getNotifications(filter?: { tag?: string }): Promise<Shown[]> {
    return this.shown.filter((item) => !filter?.tag || item.tag === filter.tag);
  }
  push(item: Omit<Shown, 'close'>): void {
    const notice: Shown = { ...item, close: () => (this.shown = this.shown.filter((other) => other !== notice)) };
    if (item.tag) this.shown = this.shown.filter((other) => other.tag !== item.tag);
    this.shown.push(notice);
  }
}

let registration: FakeRegistration;
let lookup: () => Promise<FakeRegistration | undefined>;
let controller: object | null;
let pageNotices: { title: string; body: string }[];

function settle(): Promise<void> {
  return new Promise((done) => setTimeout(done, 0));
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(CHROME);
  vi.spyOn(document, 'hasFocus').mockReturnValue(false);
  bindStreamerMode(null);
  registration = new FakeRegistration();
  lookup = async () => registration;
  controller = {};
  Object.defineProperty(navigator, 'serviceWorker', {
    configurable: true,
    value: { get controller() { return controller; }, getRegistration: () => lookup() },
  });
  pageNotices = [];
  vi.stubGlobal(
    'Notification',
    class {
      static permission = 'granted';
      onclick: (() => void) | null = null;
      onclose: (() => void) | null = null;
      constructor(title: string, options: { body: string }) {
        pageNotices.push({ title, body: options.body });
      }
      close() {}
    },
  );
});

afterEach(async () => {
  // The queue is the page's: no job of one case may wait on a clock the next case no longer runs.
  if (vi.isFakeTimers()) await vi.runAllTimersAsync();
  vi.useRealTimers();
  lookup = async () => registration;
  clearAllNotifications();
  await settle();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'serviceWorker');
});

describe('showing through the service worker', () => {
  it('carries the address, message, click id and session, and the worker’s click runs the action once', async () => {
    const action = vi.fn();
    notify('Алиса', 'привет', { tag: 'msg:c1', messageId: 'm1', url: '/channels/@me/c1/m1', onClick: action });
    await vi.waitFor(() => expect(registration.shown).toHaveLength(1));
    const [shown] = registration.shown;
    expect(shown).toMatchObject({ title: 'Алиса', body: 'привет', tag: 'msg:c1', badge: '/icon-192.png', renotify: true, silent: false });
    expect(shown.data).toMatchObject({ url: '/channels/@me/c1/m1', сообщение: 'm1', сеанс: `${pagePrefix}.${shown.data.сеанс!.split('.')[1]}` });
    expect(pageNotices).toEqual([]);
    expect(handleNotificationClick('msg:c1', shown.data.щелчок!, shown.data.сеанс!)).toBe('сделал');
    expect(handleNotificationClick('msg:c1', shown.data.щелчок!, shown.data.сеанс!)).toBe('нет');
    expect(action).toHaveBeenCalledTimes(1);
  });

  it('a silent one does not renotify, and the same message under its tag is not shown again', async () => {
    notify('Алиса', 'привет', { tag: 'msg:c1', messageId: 'm1', silent: true });
    notify('Алиса', 'привет', { tag: 'msg:c1', messageId: 'm1' });
    await settle();
    await settle();
    expect(registration.shown).toHaveLength(1);
    expect(registration.shown[0]).toMatchObject({ renotify: false, silent: true });
  });

  it('without a controlling worker the page shows its own notification', async () => {
    controller = null;
    notify('Алиса', 'привет', { tag: 'msg:c1' });
    await settle();
    expect(pageNotices).toEqual([{ title: 'Алиса', body: 'привет' }]);
    expect(registration.shown).toEqual([]);
  });

  it.each([
    { name: 'there is no registration', arrange: () => (lookup = async () => undefined) },
    { name: 'showing fails', arrange: () => (registration.failShow = true) },
    { name: 'the registration never answers', arrange: () => (lookup = () => new Promise(() => undefined)) },
  ])('when $name the page shows its own notification instead', async ({ arrange }) => {
    vi.useFakeTimers();
    arrange();
    const action = vi.fn();
    notify('Алиса', 'привет', { tag: 'msg:c1', onClick: action });
    await vi.advanceTimersByTimeAsync(5000);
    expect(pageNotices).toEqual([{ title: 'Алиса', body: 'привет' }]);
    expect(registration.shown).toEqual([]);
  });

  it('a job that outlives its 5000 ms shows nothing when it answers late', async () => {
    vi.useFakeTimers();
    let answer: (found: FakeRegistration) => void = () => undefined;
    lookup = () => new Promise((done) => (answer = done));
    notify('Алиса', 'привет', { tag: 'msg:c1' });
    await vi.advanceTimersByTimeAsync(5000);
    answer(registration);
    await vi.advanceTimersByTimeAsync(0);
    expect(registration.shown).toEqual([]);
    expect(pageNotices).toHaveLength(1);
  });

  it('a notification whose guard went stale while it was shown is closed again', async () => {
    let release: () => void = () => undefined;
    registration.showing = new Promise((done) => (release = done));
    notify('Алиса', 'привет', { tag: 'msg:c1' });
    await settle();
    bindStreamerMode('76561198000000002');
    release();
    await settle();
    expect(registration.shown).toEqual([]);
  });
});

describe('withdrawing from the service worker', () => {
  const push = (tag: string, data: Shown['data']) => registration.push({ title: 't', body: 'b', tag, data });

  it('closes a tag, the listed messages by their field or their address, and only this page’s sessions at sign-out', async () => {
    push('msg:c1', { url: '/channels/@me/c1/m1', сообщение: 'm1', сеанс: `${pagePrefix}.0` });
    push('msg:c2', { url: '/channels/@me/c2/m2' });
    push('msg:c3', { url: '/channels/g1/c3/m3', сеанс: `${pagePrefix}.0` });
    push('msg:c4', { url: '/channels/g1/c4/m4', сеанс: `${pagePrefix}x.0` });
    push('msg:c5', { url: '/channels/g1/c5' });
    withdrawTag('msg:c3');
    await vi.waitFor(() => expect(registration.shown.map((item) => item.tag)).toEqual(['msg:c1', 'msg:c2', 'msg:c4', 'msg:c5']));
    withdrawMessages(['m2', 'm9']);
    await vi.waitFor(() => expect(registration.shown.map((item) => item.tag)).toEqual(['msg:c1', 'msg:c4', 'msg:c5']));
    clearAllNotifications();
    await vi.waitFor(() => expect(registration.shown.map((item) => item.tag)).toEqual(['msg:c4', 'msg:c5']));
  });

  it('pruning asks after the messages the worker shows and withdraws the gone ones', async () => {
    push('msg:c1', { url: '/channels/@me/c1/m1', сообщение: 'm1' });
    push('msg:c2', { url: '/channels/@me/c2/m2' });
    const exists = vi.fn(async (ids: string[]) => ids.filter((id) => id === 'm2'));
    await pruneStaleNotifications(exists, 0);
    expect(exists).toHaveBeenCalledWith(['m1', 'm2']);
    await vi.waitFor(() => expect(registration.shown.map((item) => item.tag)).toEqual(['msg:c2']));
  });

  it('clearing what is shown closes every worker notification, waiting at most 2500 ms for the queue', async () => {
    vi.useFakeTimers();
    push('msg:c1', { url: '/channels/@me/c1/m1' });
    let answer: (found: FakeRegistration) => void = () => undefined;
    lookup = () => new Promise((done) => (answer = done));
    notify('Алиса', 'привет', { tag: 'msg:c2' });
    lookup = async () => registration;
    let cleared = false;
    void clearShownNotifications().then(() => (cleared = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(registration.shown).toEqual([]);
    await vi.advanceTimersByTimeAsync(2500);
    expect(cleared).toBe(true);
    answer(registration);
  });
});
