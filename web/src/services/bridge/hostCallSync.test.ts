// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createHostCallSync, type CallShown } from './hostCallSync';
import type { HostMessage } from './phoneHost';

describe('the call as the phone application hears it', () => {
  it('says "ready" once and sends "call" only when its state or title changes', () => {
    const sent: HostMessage[] = [];
    const sync = createHostCallSync((message) => sent.push(message) > 0);
    sync({ inCall: true, place: 'Гостиная' });
    sync({ inCall: true, place: 'Гостиная' });
    sync({ inCall: true, place: 'Гостиная' });
    sync({ inCall: false, place: null });
    sync({ inCall: false, place: '' });
    expect(sent).toEqual([
      { type: 'ready' },
      { type: 'call', state: 'active', title: 'Гостиная' },
      { type: 'call', state: 'ended', title: 'Разговор' },
    ]);
  });

  it('sends no end while no call has begun', () => {
    const sent: HostMessage[] = [];
    const sync = createHostCallSync((message) => sent.push(message) > 0);
    sync({ inCall: false, place: null });
    sync({ inCall: false, place: 'Гостиная' });
    expect(sent).toEqual([{ type: 'ready' }]);
  });
});

describe('the page starting inside the phone application', () => {
  let toHost: Record<string, unknown>[];
  beforeEach(() => {
    toHost = [];
    window.ReactNativeWebView = { postMessage: (text: string) => void toHost.push(JSON.parse(text)) };
  });
  afterEach(() => {
    delete window.ReactNativeWebView;
  });

  it('says "ready" before it asks for a push token, and nothing of a call that never began', async () => {
    vi.resetModules();
    const { useSession } = await import('../session/useSession');
    const { linkHostPush } = await import('../push/hostPush');
    const { startHostSync } = await import('./hostCallSync');
    // The root links the host as the page loads; the account signs in; then the frame starts the sync.
    const unlink = linkHostPush();
    useSession.setState({ status: 'in', выходим: false, user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online', settings: {} } as never });
    let call: CallShown = { inCall: false, place: null };
    let callChanged = () => undefined as void;
    const stop = startHostSync(() => call, (listener) => ((callChanged = listener), () => undefined));
    expect(toHost.map((message) => message.type)).toEqual(['ready', 'request-push-token']);
    call = { inCall: true, place: 'Гостиная' };
    callChanged();
    expect(toHost.at(-1)).toEqual({ type: 'call', state: 'active', title: 'Гостиная', v: 1 });
    stop();
    unlink();
  });
});
