// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useOverlayBridge } from '../../services/desktop/overlayBridge';
import { OVERLAY_DEFAULTS, saveOverlaySettings } from '../../services/desktop/overlaySettings';
import { useSession } from '../../services/session/useSession';
import { HEARTBEAT_MS, запуститьМостОверлея } from './overlayMainBridge';
import { useVoice } from '../../store/voice';

type Answer = () => Promise<unknown>;
const sent: { seq: number; enabled: boolean; settings: { display: { opacity: number } }; voice: unknown }[] = [];
let answer: Answer = () => Promise.resolve(true);
let stop: () => void = () => undefined;

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  sent.length = 0;
  answer = () => Promise.resolve(true);
  window.__QUORIN_INTERNALS__ = {
    invoke: (command: string, args: { payload: (typeof sent)[number] }) => {
      if (command === 'overlay_push') sent.push(args.payload);
      return answer();
    },
    listen: () => Promise.resolve(() => undefined),
    emit: () => Promise.resolve(),
  };
  useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } });
  useOverlayBridge.setState({ overlayBridgeFailed: false });
});

afterEach(() => {
  stop();
  vi.useRealTimers();
  saveOverlaySettings(OVERLAY_DEFAULTS);
  delete window.__QUORIN_INTERNALS__;
});

describe('the main window overlay bridge', () => {
  it('sends at once, again on a change with the next seq, and not for a repeat', async () => {
    stop = запуститьМостОверлея();
    await settle();
    saveOverlaySettings({ ...OVERLAY_DEFAULTS, opacity: 0.5 });
    await settle();
    useVoice.setState({ pttHeld: !useVoice.getState().pttHeld });
    await settle();
    expect(sent.map((push) => [push.seq, push.enabled, push.settings.display.opacity])).toEqual([
      [1, true, 0.78],
      [2, true, 0.5],
    ]);
  });

  it('repeats the snapshot every 5 s while a call is shown', async () => {
    vi.useFakeTimers();
    useVoice.setState({ connected: true, channelId: '912', channelName: 'Гостиная', participants: [] });
    stop = запуститьМостОверлея();
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS * 2);
    expect(sent.map((push) => push.seq)).toEqual([1, 2, 3]);
    useVoice.setState({ connected: false, channelId: null });
  });

  const endings: [string, Answer, boolean][] = [
    ['the host refuses the session', () => Promise.resolve(false), false],
    ['the shell refuses the caller', () => Promise.reject(new Error('Command overlay_push not allowed by ACL')), true],
    ['the host refuses the window', () => Promise.reject(new Error('overlay-unavailable')), true],
  ];
  it.each(endings)('stops when %s', async (_, refusal, unavailable) => {
    answer = refusal;
    stop = запуститьМостОверлея();
    await settle();
    saveOverlaySettings({ ...OVERLAY_DEFAULTS, opacity: 0.5 });
    await settle();
    expect(sent).toHaveLength(1);
    expect(useOverlayBridge.getState().overlayBridgeFailed).toBe(unavailable);
  });

  it('keeps going after a snapshot the host found invalid', async () => {
    answer = () => Promise.reject(new Error('invalid-overlay-snapshot'));
    stop = запуститьМостОверлея();
    await settle();
    saveOverlaySettings({ ...OVERLAY_DEFAULTS, opacity: 0.5 });
    await settle();
    expect(sent).toHaveLength(2);
  });
});
