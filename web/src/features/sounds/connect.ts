// Puts the sounds in the calls domain's place for them and keeps them in step with the call.
import { connectMedia, useApp, type CallSounds } from '../../store';
import { useVoice } from '../../store/voice';
import { callCues, type CallCue } from './callCues';
import * as calls from './calls';
import { applySoundOutput } from './soundContext';
import { setDeafenedSounds, setInCall } from './player';
import { startRing, stopRing } from './ring';
import { watchRingAnimations } from './ringAnimations';
import { watchShareLiveReminder } from './shareLiveReminder';
import { watchOtherTabsSwitches } from './switches';

const callSounds: CallSounds = {
  joinCall: calls.joinCall,
  leaveCall: calls.leaveCall,
  moved: calls.moved,
  muteOn: calls.muteOn,
  muteOff: calls.muteOff,
  deafenOn: calls.deafenOn,
  deafenOff: calls.deafenOff,
  pttOn: calls.pttOn,
  pttOff: calls.pttOff,
  message: calls.message,
  peerJoin: calls.peerJoin,
  peerLeave: calls.peerLeave,
  streamStart: calls.streamStart,
  streamStop: calls.streamStop,
  ringStart: () => startRing('in'),
  ringStop: stopRing,
};

/** A viewer's name as the call's room lists it; one the room does not list is not announced. */
const viewerName = (channelId: string | null, viewer: string): string | undefined =>
  channelId === null ? undefined : useApp.getState().voiceStates[channelId]?.find((user) => user.id === viewer)?.name;

function sound(cue: CallCue, channelId: string | null): void {
  if (cue.cue === 'viewerJoin' || cue.cue === 'viewerLeave') {
    const name = viewerName(channelId, cue.viewer);
    if (name !== undefined) calls[cue.cue](name);
  } else if (cue.cue === 'output') void applySoundOutput();
  else calls[cue.cue]();
}

export function startSounds(): () => void {
  const detach = connectMedia('звуки', callSounds);
  const follow = ({ connected, selfDeafened }: { connected: boolean; selfDeafened: boolean }) => {
    setInCall(connected);
    setDeafenedSounds(selfDeafened);
  };
  follow(useVoice.getState());
  const stopVoice = useVoice.subscribe((state, before) => {
    follow(state);
    for (const cue of callCues(before, state)) sound(cue, state.channelId);
    if (state.channelId !== null && state.channelId !== before.channelId) calls.preloadCallSounds();
  });
  const stopTabs = watchOtherTabsSwitches();
  const stopAnimations = watchRingAnimations();
  const stopReminder = watchShareLiveReminder();
  return () => {
    stopReminder();
    detach();
    stopVoice();
    stopTabs();
    stopAnimations();
  };
}
