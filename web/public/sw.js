// The page's service worker: shows what the service pushes, withdraws notifications of messages read
// or deleted elsewhere, and routes clicks into an open window without a reload. It never caches or
// serves the application.
'use strict';

// A new build changes this line, and so the worker: that is how the browser learns of an update.
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- never read; its change is the point
const BUILD_ID = '1796139357767';
const MARKER = 'quoval:open';
const MESSAGE_ID = /^[0-9a-z]{17}$/;
const isWebKit = /AppleWebKit/.test(self.navigator.userAgent) && !/Chrome\/|Chromium\/|Android/.test(self.navigator.userAgent);

self.addEventListener('install', () => {});
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'SKIP_WAITING') self.skipWaiting();
});

function ownPath(value) {
  if (typeof value !== 'string' || !value.startsWith('/')) return '/';
  try {
    const url = new URL(value, self.location.origin);
    return url.origin === self.location.origin ? url.pathname + url.search + url.hash : '/';
  } catch {
    return '/';
  }
}

function payloadOf(event) {
  if (!event.data) return {};
  const text = event.data.text();
  try {
    const value = JSON.parse(text);
    if (value && typeof value === 'object' && !Array.isArray(value)) return value;
  } catch {
    // Not JSON: the text is the body.
  }
  return { body: text };
}

function urlOf(notification) {
  const data = notification.data || {};
  return typeof data.url === 'string' ? data.url : '';
}

function idOf(notification) {
  const data = notification.data || {};
  if (typeof data.сообщение === 'string') return data.сообщение;
  const url = urlOf(notification);
  return url.slice(url.lastIndexOf('/') + 1);
}

function channelPath(url) {
  const at = url.lastIndexOf('/');
  return at > 0 ? url.slice(0, at) : '/';
}

// WebKit revokes a subscription after three pushes that showed nothing; this shows something that
// leaves nothing behind.
async function showAndClose(title) {
  await self.registration.showNotification(title, { body: '', tag: MARKER, renotify: false, silent: true });
  for (const shown of await self.registration.getNotifications({ tag: MARKER })) shown.close();
}

async function withdrawDeleted(payload, focusedHere) {
  const gone = payload.gone.filter((id) => typeof id === 'string');
  const all = await self.registration.getNotifications();
  let path = null;
  let closed = 0;
  for (const notification of all) {
    if (payload.tag && notification.tag !== payload.tag) continue;
    const url = urlOf(notification);
    if (gone.some((id) => url.endsWith(`/${id}`))) {
      path = channelPath(url);
      notification.close();
      closed += 1;
    }
  }
  if (isWebKit) return showAndClose(payload.title || 'QUORIN');
  // The last notice going away would look as if nothing had happened: a quiet placeholder stays.
  if (closed === 0 || focusedHere || closed < all.length) return;
  await self.registration.showNotification(payload.title || 'QUORIN', {
    body: payload.body || 'Сообщение удалено',
    tag: payload.tag,
    renotify: false,
    silent: true,
    data: { url: path },
  });
}

async function closeRead(payload, focusedHere) {
  const limit = typeof payload.read.upTo === 'number' ? payload.read.upTo : NaN;
  const tags = Array.isArray(payload.read.tags) ? payload.read.tags.filter((tag) => typeof tag === 'string') : payload.tag ? [payload.tag] : [];
  const all = await self.registration.getNotifications();
  const candidates = !Number.isFinite(limit)
    ? []
    : all.filter((notification) => {
        if (!tags.includes(notification.tag)) return false;
        const id = idOf(notification);
        return id === notification.tag || (MESSAGE_ID.test(id) && parseInt(id.slice(0, 9), 36) <= limit);
      });
  if (isWebKit) {
    for (const notification of candidates) notification.close();
    return showAndClose(payload.title || 'QUORIN');
  }
  if (candidates.length === 0) return;
  if (payload.read.keepOne && !focusedHere && candidates.length === all.length) {
    // An emptied tray reads as lost messages; the newest gives way to a quiet "read" in its place.
    const newest = candidates[candidates.length - 1];
    for (const notification of candidates) if (notification !== newest) notification.close();
    const url = urlOf(newest) || '/';
    await self.registration.showNotification(payload.title || 'QUORIN', {
      body: payload.body || 'Прочитано',
      tag: newest.tag,
      renotify: false,
      silent: true,
      data: { url: idOf(newest) === newest.tag ? url : channelPath(url) },
    });
    return;
  }
  for (const notification of candidates) notification.close();
}

async function shownByPage(payload) {
  if (!payload.tag || typeof payload.url !== 'string') return false;
  const at = payload.url.lastIndexOf('/');
  if (at <= 0) return false;
  const id = payload.url.slice(at + 1);
  return (await self.registration.getNotifications({ tag: payload.tag })).some((n) => n.data && n.data.сообщение === id);
}

self.addEventListener('push', (event) => {
  event.waitUntil(
    (async () => {
      const payload = payloadOf(event);
      const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
      const focusedHere = windows.some((client) => client.focused || client.visibilityState === 'visible');
      if (payload.read && typeof payload.read === 'object') return closeRead(payload, focusedHere);
      if (Array.isArray(payload.gone)) return withdrawDeleted(payload, focusedHere);
      if (!focusedHere) {
        if (await shownByPage(payload)) return isWebKit ? showAndClose(payload.title || 'QUOVAL') : undefined;
        return self.registration.showNotification(payload.title || 'QUOVAL', {
          body: payload.body || '',
          icon: payload.icon || '/icon-192.png',
          badge: '/icon-192.png',
          tag: payload.tag,
          renotify: Boolean(payload.tag) && !payload.silent,
          silent: Boolean(payload.silent),
          data: { url: ownPath(payload.url) },
        });
      }
      if (payload.silent && payload.tag) for (const shown of await self.registration.getNotifications({ tag: payload.tag })) shown.close();
      if (isWebKit) await showAndClose(payload.title || 'QUOVAL');
    })(),
  );
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const data = event.notification.data || {};
  const url = ownPath(data.url);
  const message = { type: MARKER, url };
  if (typeof data.сеанс === 'string') Object.assign(message, { сеанс: data.сеанс, щелчок: data.щелчок, tag: event.notification.tag });
  event.waitUntil(
    (async () => {
      const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
      const target = windows.find((client) => client.focused) || windows.find((client) => client.visibilityState === 'visible') || windows[0];
      if (!target) return self.clients.openWindow(url);
      try {
        await target.focus();
      } catch {
        // A refused focus still gets the message.
      }
      target.postMessage(message);
    })(),
  );
});

function decodeKey(text) {
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
  return Uint8Array.from(atob(padded), (char) => char.charCodeAt(0));
}

self.addEventListener('pushsubscriptionchange', (event) => {
  event.waitUntil(
    (async () => {
      try {
        let subscription = event.newSubscription;
        if (!subscription) {
          let key = null;
          try {
            const answer = await (await fetch('/api/push/vapid', { credentials: 'same-origin' })).json();
            if (answer && answer.enabled && typeof answer.publicKey === 'string') key = decodeKey(answer.publicKey);
          } catch {
            key = null;
          }
          key = key || (event.oldSubscription && event.oldSubscription.options.applicationServerKey);
          if (!key) return;
          subscription = await self.registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: key });
        }
        const saved = await fetch('/api/push/subscribe', {
          method: 'POST',
          credentials: 'same-origin',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(subscription),
        });
        if (saved.ok && event.oldSubscription && event.oldSubscription.endpoint !== subscription.endpoint) {
          await fetch('/api/push/unsubscribe', {
            method: 'POST',
            credentials: 'same-origin',
            headers: { 'content-type': 'application/json' },
            body: JSON.stringify({ endpoint: event.oldSubscription.endpoint }),
          });
        }
      } catch {
        // A signed-out person gets 401; the page subscribes again at the next sign-in.
      }
    })(),
  );
});
