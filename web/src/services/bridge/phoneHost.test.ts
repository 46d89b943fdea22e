// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { hostInBackground, listenToHost, postToHost, safeInAppPath, type HostEvent } from './phoneHost';

/** An "app-state" message as JSON text of exactly `length` characters. */
const textOf = (length: number) => {
  const bare = JSON.stringify({ type: 'app-state', state: 'background', pad: '' });
  return JSON.stringify({ type: 'app-state', state: 'background', pad: 'x'.repeat(length - bare.length) });
};
let toHost: string[];
let heard: HostEvent[];
let stop: () => void;
const fromHost = (detail: unknown) => window.dispatchEvent(new CustomEvent('quorin-native', { detail }));

beforeEach(() => {
  toHost = [];
  heard = [];
  window.ReactNativeWebView = { postMessage: (text: string) => void toHost.push(text) };
  stop = listenToHost((message) => heard.push(message));
});
afterEach(() => {
  stop();
  delete window.ReactNativeWebView;
});

describe('messages from the phone application', () => {
  const route = { type: 'audio-route', route: 'speaker', bluetoothPermission: 'unneeded' };
  it.each([
    ['a text of 16385 characters', textOf(16_385)],
    ['version 2', { type: 'app-state', state: 'active', v: 2 }],
    ['an audio route with 6 routes', { ...route, available: ['system', 'earpiece', 'speaker', 'wired', 'bluetooth', 'speaker'] }],
    ['an audio route without its bluetooth permission', { type: 'audio-route', route: 'speaker' }],
    ['a push token for "apns"', { type: 'push-token', platform: 'apns', token: 'abc' }],
    ['a push token with a space', { type: 'push-token', platform: 'fcm', token: 'a b' }],
    ['"open" of "//evil/path"', { type: 'open', url: '//evil/path' }],
    ['"open" of another origin', { type: 'open', url: 'https://evil.example/channels/1' }],
    ['"open" of a script', { type: 'open', url: 'javascript:alert(1)' }],
    ['"open" with a backslash', { type: 'open', url: '/\\evil' }],
    ['"answer" with a blank call id', { type: 'answer', callId: '   ' }],
    ['an array', [{ type: 'hangup' }]],
    ['an unknown type', { type: 'reboot' }],
  ])('drops %s', (_name, detail) => {
    fromHost(detail);
    expect(heard).toEqual([]);
  });

  it.each([
    ['a text of 16384 characters', textOf(16_384), { type: 'app-state', state: 'background' }],
    ['"open" of an in-app path', { type: 'open', url: '/channels/1?x=2#m' }, { type: 'open', url: '/channels/1?x=2#m' }],
    ['"hangup" with an unknown reason, without it', { type: 'hangup', reason: 'bored' }, { type: 'hangup' }],
    ['"hangup" with a known reason', JSON.stringify({ type: 'hangup', reason: 'notification', v: 1 }), { type: 'hangup', reason: 'notification' }],
    ['"answer" with its fields only', { type: 'answer', callId: 'c1', ringAt: 5, extra: 1 }, { type: 'answer', callId: 'c1', ringAt: 5 }],
    ['an audio route', { ...route, available: ['speaker'] }, { ...route, available: ['speaker'] }],
    ['a push token for "fcm"', { type: 'push-token', platform: 'fcm', token: 'a:b.c-d_e' }, { type: 'push-token', platform: 'fcm', token: 'a:b.c-d_e' }],
  ])('delivers %s', (_name, detail, delivered) => {
    fromHost(detail);
    expect(heard).toEqual([delivered]);
  });

  it('remembers the application going to the background', () => {
    fromHost({ type: 'app-state', state: 'background' });
    expect(hostInBackground()).toBe(true);
    fromHost({ type: 'app-state', state: 'active' });
    expect(hostInBackground()).toBe(false);
  });
});

describe('messages to the phone application', () => {
  it('sends only what passes its checks, a notification with its checked path', () => {
    expect(postToHost({ type: 'notify', title: 'Алиса', body: '', url: 'https://evil.example/', tag: '' })).toBe(false);
    expect(postToHost({ type: 'notify', title: ' ', body: '', url: '/channels/1', tag: '' })).toBe(false);
    expect(postToHost({ type: 'badge', count: 1_000_000 })).toBe(false);
    expect(postToHost({ type: 'notify', title: 'Алиса', body: 'привет', url: `${location.origin}/channels/1#m`, tag: 'dm' })).toBe(true);
    expect(postToHost({ type: 'call', state: 'active', title: '' })).toBe(true);
    expect(toHost.map((text) => JSON.parse(text))).toEqual([
      { type: 'notify', title: 'Алиса', body: 'привет', url: '/channels/1#m', tag: 'dm', v: 1 },
      { type: 'call', state: 'active', title: '', v: 1 },
    ]);
  });

  it.each([
    ['/channels/1?x=2#m', '/channels/1?x=2#m'],
    ['channels/1', '/channels/1'],
    [' /channels/1', null],
    ['//evil/path', null],
    ['https://user:pw@localhost/x', null],
    ['/a\u0000b', null],
    [`/${'a'.repeat(2048)}`, null],
  ])('the in-app path of %j is %j', (text, path) => {
    expect(safeInAppPath(text, 'http://localhost')).toBe(path);
  });
});
