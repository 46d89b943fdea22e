// Sign-out: the calls' fields go back to their initial values and their modules forget the session.
import { setCalls } from './setCalls';
import { resetCallRequests } from './calls';
import { resetCallFrames } from './frames';
import { initialCallsState } from './slice';
import { clearBubbles } from './soundBubbles';
import { resetVoiceFrames } from './voiceFrames';

export function resetCalls(): void {
  resetCallRequests();
  resetCallFrames();
  resetVoiceFrames();
  clearBubbles();
  setCalls(initialCallsState());
}
