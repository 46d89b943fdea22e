// The user's reset of the call's receive buffers: the engine rebuilds the receive of everyone
// talking, and the button rests a few seconds so repeated presses do not tear the sound again.
import { serviceToast } from '../view';
import { currentRoom } from './currentRoom';
import { setVoice, voice } from './voiceCell';

const BUSY_MS = 4000;
const NOTHING_NOTICE_EVERY_MS = 2000;

let nothingNoticeHeld = false;

export function resetBuffer(): void {
  const room = currentRoom();
  if (!room || !voice().connected || voice().bufferResetBusy) return;
  if (room.resetJitterBuffers() > 0) {
    setVoice({ bufferResetBusy: true });
    setTimeout(() => setVoice({ bufferResetBusy: false }), BUSY_MS);
    return;
  }
  if (nothingNoticeHeld) return;
  nothingNoticeHeld = true;
  setTimeout(() => (nothingNoticeHeld = false), NOTHING_NOTICE_EVERY_MS);
  serviceToast('voice-buffer-reset', 'Буфер приёма', 'Сейчас никто не передаёт звук — сбрасывать нечего');
}
