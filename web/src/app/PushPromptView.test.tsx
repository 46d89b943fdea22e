import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appleOutsideHomeScreen, delayedVariant } from '../services/push/promptChoice';
import PushPromptView from './PushPromptView';

const push = vi.hoisted(() => ({ subscribeToPush: vi.fn(), refreshPushSubscription: vi.fn(async () => undefined) }));
vi.mock('../services/push/pushSubscription', () => push);

const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Version/17.0 Mobile/15E148 Safari/604.1';
const IPAD_AS_MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15';

describe('which prompt', () => {
  it.each([
    { supported: false, permission: null, apple: true, variant: 'ios-install' },
    { supported: false, permission: null, apple: false, variant: null },
    { supported: true, permission: 'denied', apple: true, variant: 'blocked' },
    { supported: true, permission: 'default', apple: true, variant: 'ios-install' },
    { supported: true, permission: 'default', apple: false, variant: 'enable' },
    { supported: true, permission: 'granted', apple: false, variant: null },
  ] as const)('supported $supported, permission $permission, Apple outside the home screen $apple → $variant', ({ supported, permission, apple, variant }) => {
    expect(delayedVariant(supported, permission, apple)).toBe(variant);
  });

  it.each([
    { agent: IPHONE, touch: 5, installed: false, apple: true },
    { agent: IPHONE, touch: 5, installed: true, apple: false },
    { agent: IPAD_AS_MAC, touch: 5, installed: false, apple: true },
    { agent: IPAD_AS_MAC, touch: 0, installed: false, apple: false },
  ])('$agent with $touch touch points, installed $installed → $apple', ({ agent, touch, installed, apple }) => {
    expect(appleOutsideHomeScreen(agent, touch, installed)).toBe(apple);
  });
});

describe('the prompt', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    sessionStorage.clear();
    push.subscribeToPush.mockReset();
    vi.stubGlobal('Notification', { permission: 'default' });
    vi.stubGlobal('PushManager', class {});
    Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: new EventTarget() });
  });

  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllGlobals();
    Reflect.deleteProperty(navigator, 'serviceWorker');
  });

  const shown = () => document.querySelector('[data-push-prompt]')?.getAttribute('data-push-prompt') ?? null;

  it('a refused permission shows "blocked" at once; granting it later hides the prompt and refreshes', async () => {
    vi.stubGlobal('Notification', { permission: 'denied' });
    render(<PushPromptView />);
    expect(shown()).toBe('blocked');
    vi.stubGlobal('Notification', { permission: 'granted' });
    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(shown()).toBeNull();
    expect(push.refreshPushSubscription).toHaveBeenCalled();
  });

  it('once dismissed in this tab it stays away', async () => {
    sessionStorage.setItem('quoval_push_prompt_dismissed', '1');
    vi.stubGlobal('Notification', { permission: 'denied' });
    render(<PushPromptView />);
    await act(() => vi.advanceTimersByTimeAsync(90_000));
    expect(shown()).toBeNull();
  });

  // Last: a dismissal is remembered for the rest of the page's life.
  it('invites after 90 s; a refusal stays readable, a success dismisses it for this tab', async () => {
    render(<PushPromptView />);
    await act(() => vi.advanceTimersByTimeAsync(89_999));
    expect(shown()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(shown()).toBe('enable');

    push.subscribeToPush.mockResolvedValueOnce('сервер-отказал');
    await act(async () => fireEvent.click(screen.getByText('Включить')));
    expect(screen.getByRole('alert').textContent).toBe('Сервер не принял подписку. Попробуйте позже — мы уже видим это в журнале.');

    push.subscribeToPush.mockResolvedValueOnce(null);
    await act(async () => fireEvent.click(screen.getByText('Включить')));
    expect(shown()).toBeNull();
    expect(sessionStorage.getItem('quoval_push_prompt_dismissed')).toBe('1');
  });
});
