import { afterEach, expect, it, vi } from 'vitest';
import * as store from '../../../store';
import { useVoice, type Participant } from '../../../store/voice';
import { useScreenView } from './useScreenView';
import { watchShare } from './watchShare';

const initialVoice = useVoice.getState();
const initialView = useScreenView.getState();
const local = { identity: 'PA_local', isLocal: true, speaking: false, muted: false, sharingScreen: true, camOn: false, volume: 1, volumeBlocked: null } as Participant;

afterEach(() => {
  useVoice.setState(initialVoice, true);
  useScreenView.setState(initialView, true);
  vi.restoreAllMocks();
});

it('in the call it focuses the share (the own one by its local identity) and opens the call', () => {
  const overlay = vi.spyOn(store, 'openCallOverlay').mockImplementation(() => undefined);
  useVoice.setState({ connected: true, channelId: 'v1', participants: [local] });
  const join = vi.fn();
  watchShare('v1', 'bob', 'me', join);
  expect(useScreenView.getState().focus).toBe('bob');
  watchShare('v1', 'me', 'me', join);
  expect(useScreenView.getState().focus).toBe('PA_local');
  expect(join).not.toHaveBeenCalled();
  expect(overlay).toHaveBeenCalledTimes(2);
});

it('outside the call it joins and focuses the share once joined there, not elsewhere', () => {
  vi.spyOn(store, 'openCallOverlay').mockImplementation(() => undefined);
  const join = vi.fn();
  watchShare('v1', 'bob', 'me', join);
  expect(join).toHaveBeenCalled();
  useVoice.setState({ connecting: true });
  expect(useScreenView.getState().focus).toBeNull();
  useVoice.setState({ connected: true, channelId: 'v1' });
  expect(useScreenView.getState().focus).toBe('bob');
  useVoice.setState({ connected: false, channelId: null });
  useScreenView.setState({ focus: null });
  watchShare('v1', 'bob', 'me', join);
  useVoice.setState({ connected: true, channelId: 'v2' });
  useVoice.setState({ connected: true, channelId: 'v1' });
  expect(useScreenView.getState().focus).toBeNull();
});
