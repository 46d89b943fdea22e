// Puts the sounds in the calls domain's place for them and keeps them in step with the call.
import { connectMedia, type CallSounds } from '../../store';
import { useVoice } from '../../store/voice';
import * as calls from './calls';
import { setDeafenedSounds, setInCall } from './player';
import { startRing, stopRing } from './ring';
import { watchRingAnimations } from './ringAnimations';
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

export function startSounds(): () => void {
  const detach = connectMedia('звуки', callSounds);
  const follow = ({ connected, selfDeafened }: { connected: boolean; selfDeafened: boolean }) => {
    setInCall(connected);
    setDeafenedSounds(selfDeafened);
  };
  follow(useVoice.getState());
  const stopVoice = useVoice.subscribe((state, before) => {
    follow(state);
    if (state.channelId !== null && state.channelId !== before.channelId) calls.preloadCallSounds();
  });
  const stopTabs = watchOtherTabsSwitches();
  const stopAnimations = watchRingAnimations();
  return () => {
    detach();
    stopVoice();
    stopTabs();
    stopAnimations();
  };
}
