// The worker runs as it is served, inside a stand-in of its global scope.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it, vi } from 'vitest';

const SOURCE = readFileSync(resolve(__dirname, '../../../public/sw.js'), 'utf8');
const ORIGIN = 'https://quoval.test';
const CHROME = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36';
const SAFARI = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';

/** A message id whose first nine characters are its time in base 36. */
const messageId = (time: number) => time.toString(36).padStart(9, '0') + 'abcdefgh';

interface Shown {
  title: string;
  tag: string;
  body?: string;
  silent?: boolean;
  renotify?: boolean;
  data?: Record<string, unknown>;
  close(): void;
}

interface WindowClient {
  focused?: boolean;
  visibilityState?: string;
  focus: ReturnType<typeof vi.fn>;
  postMessage: ReturnType<typeof vi.fn>;
}

function startWorker(options: { userAgent?: string; windows?: Partial<WindowClient>[]; fetch?: (url: string, init?: RequestInit) => Promise<Response> } = {}) {
  let tray: Shown[] = [];
  const listeners = new Map<string, (event: unknown) => void>();
  const show = vi.fn(async (title: string, init: Omit<Shown, 'title' | 'close' | 'tag'> & { tag?: string } = {}) => {
    const tag = init.tag ?? '';
    // A notification with the tag of a shown one takes its place.
    tray = tray.filter((item) => tag === '' || item.tag !== tag);
    const item: Shown = { title, ...init, tag, close: () => void (tray = tray.filter((other) => other !== item)) };
    tray.push(item);
  });
  const windows = (options.windows ?? []).map((client) => ({ focus: vi.fn(async () => client), postMessage: vi.fn(), ...client }));
  const self = {
    addEventListener: (type: string, listener: (event: unknown) => void) => listeners.set(type, listener),
    registration: {
      showNotification: show,
      getNotifications: async (filter?: { tag?: string }) => tray.filter((item) => !filter?.tag || item.tag === filter.tag),
      pushManager: { subscribe: vi.fn(async () => ({ endpoint: 'https://push.test/new', toJSON: () => ({ endpoint: 'https://push.test/new' }) })) },
    },
    clients: { matchAll: vi.fn(async () => windows), openWindow: vi.fn(async () => null), claim: vi.fn(async () => undefined) },
    location: { origin: ORIGIN },
    navigator: { userAgent: options.userAgent ?? CHROME },
    skipWaiting: vi.fn(),
  };
  const fetch = vi.fn(options.fetch ?? (async () => new Response('{}', { status: 200 })));
  new Function('self', 'fetch', SOURCE)(self, fetch);

  async function dispatch(type: string, event: Record<string, unknown>) {
    let work: Promise<unknown> = Promise.resolve();
    listeners.get(type)?.({ ...event, waitUntil: (promise: Promise<unknown>) => void (work = promise) });
    await work;
  }
  const notify = (title: string, tag: string, data: Record<string, unknown>) => show(title, { tag, data });
  return {
    self,
    fetch,
    windows,
    listeners,
    tray: () => tray.map(({ title, tag, body, silent, data }) => ({ title, tag, body, silent, data })),
    notify,
    push: (payload: unknown) => dispatch('push', { data: { text: () => (typeof payload === 'string' ? payload : JSON.stringify(payload)) } }),
    click: (data: Record<string, unknown>, tag = 'c1') => dispatch('notificationclick', { notification: { data, tag, close: vi.fn() } }),
  };
}

describe('service worker: push', () => {
  it.each([
    { engine: 'Chrome', userAgent: CHROME },
    { engine: 'WebKit', userAgent: SAFARI },
  ])('a message the hidden page already showed is not shown twice ($engine)', async ({ userAgent }) => {
    const worker = startWorker({ userAgent, windows: [{ focused: false, visibilityState: 'hidden' }] });
    const id = messageId(1000);
    await worker.notify('Алиса', 'c1', { url: `/channels/g1/c1/${id}`, сообщение: id, щелчок: 1, сеанс: 's' });
    await worker.push({ title: 'Алиса', body: 'привет', tag: 'c1', url: `/channels/g1/c1/${id}` });
    expect(worker.tray()).toEqual([{ title: 'Алиса', tag: 'c1', body: undefined, silent: undefined, data: expect.objectContaining({ сообщение: id }) }]);
  });

  it('a new message while nothing is focused is shown with its own path and rings again under its tag', async () => {
    const worker = startWorker();
    await worker.push({ title: 'Борис', body: 'ещё', tag: 'c1', url: 'https://evil.test/x' });
    expect(worker.self.registration.showNotification).toHaveBeenCalledWith('Борис', {
      body: 'ещё',
      icon: '/icon-192.png',
      badge: '/icon-192.png',
      tag: 'c1',
      renotify: true,
      silent: false,
      data: { url: '/' },
    });
  });

  it('a payload that is not JSON becomes the body', async () => {
    const worker = startWorker();
    await worker.push('просто текст');
    expect(worker.tray()).toEqual([expect.objectContaining({ title: 'QUOVAL', body: 'просто текст' })]);
  });

  it('while the page is focused, a silent tagged push withdraws that tag and shows nothing', async () => {
    const worker = startWorker({ windows: [{ focused: true, visibilityState: 'visible' }] });
    await worker.notify('Входящий звонок', 'call-1', { url: '/channels/@me/d1' });
    await worker.push({ tag: 'call-1', silent: true });
    expect(worker.tray()).toEqual([]);
  });

  it.each([
    { name: 'the last one removed, nothing focused', others: false, windows: [], left: ['Сообщение удалено'] },
    { name: 'another notice still shown', others: true, windows: [], left: ['другое'] },
    { name: 'the page is visible', others: false, windows: [{ visibilityState: 'visible' }], left: [] },
  ])('"gone" in Chrome: $name', async ({ others, windows, left }) => {
    const worker = startWorker({ windows });
    const id = messageId(2000);
    await worker.notify('Алиса', 'c1', { url: `/channels/g1/c1/${id}` });
    if (others) await worker.notify('другое', 'c2', { url: `/channels/g1/c2/${messageId(5)}` });
    await worker.push({ gone: [id, 7], tag: 'c1' });
    expect(worker.tray().map((item) => item.body ?? item.title)).toEqual(left);
    if (left[0] === 'Сообщение удалено') {
      expect(worker.tray()[0]).toMatchObject({ title: 'QUORIN', tag: 'c1', silent: true, data: { url: '/channels/g1/c1' } });
    }
  });

  it('"gone" in WebKit leaves nothing behind but still shows something', async () => {
    const worker = startWorker({ userAgent: SAFARI });
    const id = messageId(2000);
    await worker.notify('Алиса', 'c1', { url: `/channels/g1/c1/${id}` });
    await worker.push({ gone: [id] });
    expect(worker.tray()).toEqual([]);
    expect(worker.self.registration.showNotification).toHaveBeenLastCalledWith('QUORIN', { body: '', tag: 'quoval:open', renotify: false, silent: true });
  });

  const first = { tag: 'c1', url: `/channels/g1/c1/${messageId(1000)}` };
  const second = { tag: 'c2', url: `/channels/g1/c2/${messageId(2000)}` };
  const placeholder = { tag: 'c1', url: '/channels/g1/c1' };
  it.each([
    { name: 'keepOne with every notice read: the newest gives way to "Прочитано"', shown: [first, second], upTo: 3000, keepOne: true, left: [{ body: 'Прочитано', tag: 'c2', silent: true, data: { url: '/channels/g1/c2' } }] },
    { name: 'without keepOne every read notice goes', shown: [first, second], upTo: 3000, keepOne: false, left: [] },
    { name: 'a newer unread notice stays, so nothing is replaced', shown: [first, second], upTo: 1500, keepOne: true, left: [{ tag: 'c2', data: { url: second.url } }] },
    { name: 'a channel placeholder counts as read whatever its time', shown: [placeholder, second], upTo: 1000, keepOne: false, left: [{ tag: 'c2' }] },
    { name: 'an unreadable limit closes nothing', shown: [first, second], upTo: 'всё', keepOne: true, left: [{ tag: 'c1' }, { tag: 'c2' }] },
  ])('"read": $name', async ({ shown, upTo, keepOne, left }) => {
    const worker = startWorker();
    for (const item of shown) await worker.notify('Алиса', item.tag, { url: item.url });
    await worker.push({ read: { upTo, keepOne, tags: ['c1', 'c2', 3] } });
    expect(worker.tray()).toEqual(left.map((item) => expect.objectContaining(item)));
  });
});

describe('service worker: clicks', () => {
  it('a click with a window open focuses it and posts the path; no new window, no reload', async () => {
    const worker = startWorker({ windows: [{ visibilityState: 'hidden' }, { focused: true, visibilityState: 'visible' }] });
    await worker.click({ url: '/channels/g1/c1/m1', сеанс: 'page-1', щелчок: 4 });
    const [hidden, focused] = worker.windows;
    expect(focused.focus).toHaveBeenCalled();
    expect(focused.postMessage).toHaveBeenCalledWith({ type: 'quoval:open', url: '/channels/g1/c1/m1', сеанс: 'page-1', щелчок: 4, tag: 'c1' });
    expect(hidden.postMessage).not.toHaveBeenCalled();
    expect(worker.self.clients.openWindow).not.toHaveBeenCalled();
  });

  it('a refused focus still delivers the message', async () => {
    const worker = startWorker({ windows: [{ focus: vi.fn(async () => Promise.reject(new Error('not allowed'))) }] });
    await worker.click({ url: '/channels/@me' });
    expect(worker.windows[0].postMessage).toHaveBeenCalledWith({ type: 'quoval:open', url: '/channels/@me' });
  });

  it.each([
    { url: '/\t/evil.test/x', opened: '/' },
    { url: '//evil.test/x', opened: '/' },
    { url: '/\\evil.test/x', opened: '/' },
    { url: 'https://x/', opened: '/' },
    { url: 42, opened: '/' },
    { url: '/a?b#c', opened: '/a?b#c' },
  ])('without a window, $url opens $opened', async ({ url, opened }) => {
    const worker = startWorker();
    await worker.click({ url });
    expect(worker.self.clients.openWindow).toHaveBeenCalledWith(opened);
  });
});

describe('service worker: lifecycle and renewal', () => {
  it('takes over only when a page asks, and serves nothing itself', async () => {
    const worker = startWorker();
    expect(worker.listeners.has('fetch')).toBe(false);
    worker.listeners.get('message')?.({ data: { type: 'ANYTHING' } });
    expect(worker.self.skipWaiting).not.toHaveBeenCalled();
    worker.listeners.get('message')?.({ data: { type: 'SKIP_WAITING' } });
    expect(worker.self.skipWaiting).toHaveBeenCalledTimes(1);
  });

  it('a subscription the browser dropped is renewed with the service key, and the old endpoint withdrawn', async () => {
    const worker = startWorker({
      fetch: async (url) =>
        url === '/api/push/vapid' ? new Response(JSON.stringify({ enabled: true, publicKey: 'AQID' }), { status: 200 }) : new Response('{}', { status: 201 }),
    });
    let work: Promise<unknown> = Promise.resolve();
    worker.listeners.get('pushsubscriptionchange')?.({
      oldSubscription: { endpoint: 'https://push.test/old', options: { applicationServerKey: new Uint8Array([9]).buffer } },
      waitUntil: (promise: Promise<unknown>) => void (work = promise),
    });
    await work;
    expect(worker.self.registration.pushManager.subscribe).toHaveBeenCalledWith({ userVisibleOnly: true, applicationServerKey: new Uint8Array([1, 2, 3]) });
    expect(worker.fetch.mock.calls.map(([url, init]) => [url, init?.body ?? null])).toEqual([
      ['/api/push/vapid', null],
      ['/api/push/subscribe', JSON.stringify({ endpoint: 'https://push.test/new' })],
      ['/api/push/unsubscribe', JSON.stringify({ endpoint: 'https://push.test/old' })],
    ]);
  });
});
