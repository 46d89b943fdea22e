// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeReply, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { useOverlayBridge } from '../../services/desktop/overlayBridge';
import { OVERLAY_DEFAULTS, saveOverlaySettings } from '../../services/desktop/overlaySettings';
import { useSession } from '../../services/session/useSession';
import { HEARTBEAT_MS, запуститьМостОверлея } from './overlayMainBridge';
import { useVoice } from '../../store/voice';
import { useApp } from '../../store';
import { notice, useOverlayCardFeed } from '../../services/desktop/overlayCardFeed';

type Push = { seq: number; enabled: boolean; settings: { display: { opacity: number } } };
let shell: FakeShell;
let stop: () => void = () => undefined;

const sent = (): Push[] => shell.calls.filter((call) => call.command === 'overlay_push').map((call) => (call.args as { payload: Push }).payload);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  shell = installFakeShell({ replies: { overlay_push: { value: true } } });
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } });
  useOverlayBridge.setState({ overlayBridgeFailed: false });
});

afterEach(() => {
  stop();
  vi.useRealTimers();
  saveOverlaySettings(OVERLAY_DEFAULTS);
  shell.remove();
});

describe('the main window overlay bridge', () => {
  it('sends at once, again on a change with the next seq, and not for a repeat', async () => {
    stop = запуститьМостОверлея();
    await settle();
    saveOverlaySettings({ ...OVERLAY_DEFAULTS, opacity: 0.5 });
    await settle();
    useVoice.setState({ pttHeld: !useVoice.getState().pttHeld });
    await settle();
    expect(sent().map((push) => [push.seq, push.enabled, push.settings.display.opacity])).toEqual([
      [1, true, 0.78],
      [2, true, 0.5],
    ]);
  });

  it('repeats the snapshot every 5 s while a call is shown', async () => {
    vi.useFakeTimers();
    useVoice.setState({ connected: true, channelId: '912', channelName: 'Гостиная', participants: [] });
    stop = запуститьМостОверлея();
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS * 2);
    expect(sent().map((push) => push.seq)).toEqual([1, 2, 3]);
    useVoice.setState({ connected: false, channelId: null });
  });

  const endings: [string, FakeReply, boolean][] = [
    ['the host refuses the session', { value: false }, false],
    ['the shell refuses the caller', { refusal: 'Command overlay_push not allowed by ACL' }, true],
    ['the host refuses the window', { refusal: 'overlay-unavailable' }, true],
  ];
  it.each(endings)('stops when %s', async (_, reply, unavailable) => {
    shell.reply('overlay_push', reply);
    stop = запуститьМостОверлея();
    await settle();
    saveOverlaySettings({ ...OVERLAY_DEFAULTS, opacity: 0.5 });
    await settle();
    expect(sent()).toHaveLength(1);
    expect(useOverlayBridge.getState().overlayBridgeFailed).toBe(unavailable);
  });

  it('lets a message card go once its conversation is read, and a card of a person since blocked', async () => {
    stop = запуститьМостОверлея();
    const card = (id: string, channel: string, authorId: string) => ({ id, channel, at: 1, author: 'Борис', authorId, avatar: null, place: '', text: 'привет' });
    useApp.setState({ unread: { d1: 1, d2: 1 }, blocked: [] });
    notice(card('m1', 'd1', 'u1'), false);
    notice(card('m2', 'd2', 'u2'), false);
    useApp.setState({ unread: { d1: 0, d2: 1 } });
    expect(useOverlayCardFeed.getState().cards.map((held) => held.id)).toEqual(['m2']);
    useApp.setState({ blocked: [{ steamId64: 'u2' }] });
    expect(useOverlayCardFeed.getState().cards).toEqual([]);
  });

  it('keeps going after a snapshot the host found invalid', async () => {
    shell.reply('overlay_push', { refusal: 'invalid-overlay-snapshot' });
    stop = запуститьМостОверлея();
    await settle();
    saveOverlaySettings({ ...OVERLAY_DEFAULTS, opacity: 0.5 });
    await settle();
    expect(sent()).toHaveLength(2);
  });
});
