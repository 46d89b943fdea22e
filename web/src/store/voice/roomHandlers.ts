// What the store does with the room's reports: read-outs, a drop (the ladder), the call taken over
// by another device or ended by the room, output and microphone troubles. Every report of an older
// connection is ignored.
import { isBlocked } from '../people';
import { openSettings, rememberCallEnd, serviceToast } from '../view';
import { removeCallRecord } from './callRecord';
import { voiceSeq } from './currentRoom';
import { startLadder } from './ladder';
import { leave } from './leave';
import { tellOutputRoute } from './outputRoute';
import { qualityHolds } from './qualityHold';
import type { RoomHandlers } from './roomSeam';
import { setVoice, voice } from './voiceCell';

const TITLE = 'Голосовой канал';
const REMOVED_AFTER_MS = 1500;
const REMOVED = 'Вы отключены от голосового канала';
const ON_ANOTHER_DEVICE = 'Звонок продолжается на другом устройстве';
export function handlersFor(seq: number): RoomHandlers {
  const current = () => seq === voiceSeq();
  const shownQuality = qualityHolds();
  return {
    onUpdate(update) {
      if (current()) setVoice({ ...update, ...shownQuality(update, voice().rttTrace, performance.now()) });
    },
    onDropped(facts) {
      if (current()) startLadder(facts);
    },
    onDuplicate() {
      if (!current()) return;
      removeCallRecord();
      rememberCallEnd('другое-устройство');
      void leave({ by: 'device', keepPresence: true });
      serviceToast('voice-ended-device', TITLE, ON_ANOTHER_DEVICE);
    },
    onRemoved() {
      setTimeout(() => {
        if (!current()) return;
        void leave({ by: 'removed' });
        serviceToast('voice-ended-removed', TITLE, REMOVED);
      }, REMOVED_AFTER_MS);
    },
    onOutputRoute(result) {
      if (current()) tellOutputRoute(result);
    },
    onMicError(text, offerDevicePicker, key) {
      if (!current()) return;
      serviceToast(`micerror:${key || 'общее'}`, 'Микрофон', text, offerDevicePicker ? { действие: { label: 'Выбрать микрофон', сделать: () => openSettings('devices') } } : {});
    },
    заблокирован: (userId) => isBlocked(userId),
    getMicBoost: () => voice().micBoost,
  };
}
