// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { app } from '../../store/core/useApp';
import { runSignOutCleanups } from '../../services/session/signOutCleanup';
import { useSession } from '../../services/session/useSession';
import { listenForNotificationClicks } from './notificationClicks';
import { registerClick } from '../../services/push/presenter/clickRegistry';
import { sessionText } from '../../services/push/presenter/presenterSession';

let worker: EventTarget;
let detach: () => void;
let moves: string[] = [];
const openedUrls = () => moves;
// Every opening moves the address and tells the frame, as the back button does.
const onMove = () => moves.push(location.pathname + location.search);
const fromWorker = (data: unknown) => worker.dispatchEvent(new MessageEvent('message', { data }));
const click = (url: unknown, extra: Record<string, unknown> = {}) => fromWorker({ type: 'quoval:open', url, ...extra });

beforeEach(() => {
  history.replaceState(null, '', '/');
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса' } as never });
  moves = [];
  window.addEventListener('popstate', onMove);
  worker = new EventTarget();
  Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: worker });
  detach = listenForNotificationClicks();
});

afterEach(() => {
  window.removeEventListener('popstate', onMove);
  vi.restoreAllMocks();
  detach();
  Reflect.deleteProperty(navigator, 'serviceWorker');
});

describe('notification clicks in the page', () => {
  it.each([
    { name: 'two slashes', data: { type: 'quoval:open', url: '//evil.test/channels/g1/c1' } },
    { name: 'slash and backslash', data: { type: 'quoval:open', url: '/\\evil.test/channels/g1/c1' } },
    { name: 'an address over 2048 characters', data: { type: 'quoval:open', url: `/channels/g1/c1?from=${'a'.repeat(2028)}` } },
    { name: 'a full address', data: { type: 'quoval:open', url: 'https://quoval.test/channels/@me' } },
    { name: 'another message type', data: { type: 'quoval:other', url: '/channels/@me' } },
    { name: 'no object at all', data: '/channels/@me' },
  ])('ignores $name', async ({ data }) => {
    fromWorker(data);
    await vi.dynamicImportSettled();
    expect(openedUrls()).toEqual([]);
  });

  it('opens an own path of up to 2048 characters', async () => {
    const longest = `/channels/g1/c1?from=${'a'.repeat(2027)}`;
    expect(longest).toHaveLength(2048);
    click(longest);
    await vi.dynamicImportSettled();
    expect(openedUrls()).toEqual([longest]);
  });

  it('the latest of two quick clicks wins', async () => {
    click('/channels/g1/c1');
    click('/channels/g1/c2');
    await vi.dynamicImportSettled();
    expect(openedUrls()).toEqual(['/channels/g1/c2']);
  });

  it('a sign-out between the click and its opening drops it', async () => {
    click('/channels/g1/c1');
    await runSignOutCleanups(() => true);
    await vi.dynamicImportSettled();
    expect(openedUrls()).toEqual([]);
  });

  it('a click whose action the page still holds runs that action instead of the address', async () => {
    const action = vi.fn();
    registerClick('c1', 7, action);
    const marks = { щелчок: 7, сеанс: sessionText() };
    click('/channels/g1/c1', { ...marks, tag: 'c1' });
    click('/channels/g1/c1', { ...marks, tag: 'c1' });
    await vi.dynamicImportSettled();
    // The action runs once; the repeated click finds it spent and follows the address.
    expect(action).toHaveBeenCalledTimes(1);
    expect(openedUrls()).toEqual(['/channels/g1/c1']);
  });

  it('a click on a notice of an earlier page session follows its address', async () => {
    click('/channels/g1/c1', { сеанс: 'earlier-page', щелчок: 1, tag: 'c1' });
    await vi.dynamicImportSettled();
    expect(openedUrls()).toEqual(['/channels/g1/c1']);
  });

  it('an address that cannot be opened shows that the page is outdated', async () => {
    vi.spyOn(history, 'pushState').mockImplementationOnce(() => {
      throw new DOMException('too many moves', 'SecurityError');
    });
    click('/channels/g1/c1');
    await vi.dynamicImportSettled();
    await Promise.resolve();
    expect(app().toasts.at(-1)).toMatchObject({ preview: 'Уведомление не открылось — страница устарела. Перезагрузите её, когда будет удобно.', тон: 'отказ' });
  });
});
