// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { callCues, type CallView } from './callCues';

const call: CallView = { channelId: 'c1', connected: true, reconnecting: false, лестница: false, screenSharing: false, зрители: [], outputDevice: 'default' };
const cues = (before: Partial<CallView>, after: Partial<CallView>) => callCues({ ...call, ...before }, { ...call, ...after }).map((cue) => ('viewer' in cue ? `${cue.cue}:${cue.viewer}` : cue.cue));

describe('call cues', () => {
  it.each([
    ['the engine loses the link', {}, { reconnecting: true }, ['disconnected']],
    ['the engine gets it back', { reconnecting: true }, {}, ['reconnected']],
    ['the ladder takes over a lost link', { reconnecting: true }, { лестница: true, channelId: null, connected: false }, []],
    ['the ladder starts from a steady call', {}, { лестница: true, channelId: null, connected: false, reconnecting: true }, ['disconnected']],
    ['the ladder gets back in', { лестница: true, channelId: null, connected: false }, {}, ['reconnected']],
    ['the ladder gives up', { лестница: true, connected: false }, { channelId: null, connected: false }, []],
    ['leaving while reconnecting', { reconnecting: true }, { channelId: null, connected: false }, []],
    ['a join that starts reconnecting before it connects', { channelId: null, connected: false }, { reconnecting: true, connected: false }, ['disconnected']],
    ['the own share starts', {}, { screenSharing: true }, ['screenShareOn']],
    ['the own share ends in the call', { screenSharing: true }, {}, ['screenShareOff']],
    ['leaving ends the share', { screenSharing: true }, { channelId: null, connected: false }, []],
    ['two viewers come and one goes', { зрители: ['a', 'b'] }, { зрители: ['b', 'c', 'd'] }, ['viewerJoin:c', 'viewerJoin:d', 'viewerLeave:a']],
    ['viewers of another call say nothing', { channelId: 'c0', зрители: [] }, { зрители: ['a'] }, []],
    ['the output device changes', {}, { outputDevice: 'usb' }, ['output']],
    ['nothing that counts changes', {}, {}, []],
  ] as const)('%s', (_name, before, after, expected) => {
    expect(cues(before, after as Partial<CallView>)).toEqual(expected);
  });
});

describe('the sounds follow the voice store', () => {
  afterEach(() => {
    vi.doUnmock('./calls');
    vi.doUnmock('./soundContext');
    vi.resetModules();
  });

  it('plays the lost and back sounds, names a viewer from the room and routes a new output', async () => {
    vi.resetModules();
    const heard: string[] = [];
    const note = (name: string) => (...args: unknown[]) => void heard.push([name, ...args].join(':'));
    vi.doMock('./calls', async (original) => ({
      ...(await original<typeof import('./calls')>()),
      disconnected: note('disconnected'),
      reconnected: note('reconnected'),
      viewerJoin: note('viewerJoin'),
      viewerLeave: note('viewerLeave'),
    }));
    vi.doMock('./soundContext', async (original) => ({ ...(await original<typeof import('./soundContext')>()), applySoundOutput: note('output') }));
    // One after another: loaded at once, the store's import cycle could meet a half-evaluated module.
    const { startSounds } = await import('./connect');
    const { useVoice } = await import('../../store/voice');
    const { useApp } = await import('../../store');
    useApp.setState({ voiceStates: { c1: [{ id: 'v1', name: 'Вера', avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false }] } });
    useVoice.setState({ channelId: 'c1', connected: true });
    const stop = startSounds();
    useVoice.setState({ reconnecting: true });
    useVoice.setState({ reconnecting: false });
    useVoice.setState({ зрители: ['v1', 'stranger'] });
    useVoice.setState({ outputDevice: 'usb' });
    stop();
    useVoice.setState({ reconnecting: true });
    expect(heard).toEqual(['disconnected', 'reconnected', 'viewerJoin:Вера', 'output']);
  });
});
