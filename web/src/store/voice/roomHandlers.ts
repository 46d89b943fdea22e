// What the store does with the room's reports: read-outs, a drop (the ladder), the call taken over
// by another device or ended by the room, its region closed, output and microphone troubles, and the own
// share's callbacks. Every report of an older connection is ignored.
import { isBlocked } from '../people';
import { openSettings, rememberCallEnd, serviceToast } from '../view';
import { announceSource } from './callAnnouncement';
import { removeCallRecord } from './callRecord';
import { armCaptureLatch, followRetirement } from './captureLatch';
import { markRemoved, voiceSeq } from './currentRoom';
import { stayMutedAfterListening } from './microphone';
import { nativeDeviceMoved } from './deviceMoved';
import { nativeSoundLost } from './nativeFallback';
import { startLadder } from './ladder';
import { leave } from './leave';
import { tellOutputRoute } from './outputRoute';
import { qualityHolds } from './qualityHold';
import { inRegionalCall } from './regionalCall';
import type { ListenOnlyReason, MediaSource, RoomHandlers, RoomUpdate } from './roomSeam';
import { screenCallbacksFor, type ScreenCallbacks } from './screenCallbacks';
import { steadyParticipants } from './steadyParticipants';
import { setVoice, voice } from './voiceCell';

const TITLE = 'Голосовой канал';
const REMOVED_AFTER_MS = 1500;
const REMOVED = 'Вы отключены от голосового канала';
const ON_ANOTHER_DEVICE = 'Звонок продолжается на другом устройстве';
/** The local participant's camera and screen as the room last showed them, and what changed since. */
function localFlagsFollower(): (update: RoomUpdate) => MediaSource[] {
  let last: { screen: boolean; camera: boolean } | null = null;
  return (update) => {
    const local = update.participants.find((participant) => participant.isLocal);
    if (!local) return [];
    const next = { screen: local.sharingScreen, camera: local.camOn };
    const changed = (['screen', 'camera'] as const).filter((source) => last !== null && last[source] !== next[source]);
    last = next;
    return changed;
  };
}

export function handlersFor(seq: number): RoomHandlers & ScreenCallbacks {
  const current = () => seq === voiceSeq();
  const shownQuality = qualityHolds();
  const localChanges = localFlagsFollower();
  let listenOnlyReason: ListenOnlyReason | null = null;
  return {
    ...screenCallbacksFor(current),
    onUpdate(update) {
      if (!current()) return;
      const givenBack = listenOnlyReason === 'сервер' && update.listenOnlyПричина === null;
      listenOnlyReason = update.listenOnlyПричина;
      const changed = localChanges(update);
      const local = update.participants.find((participant) => participant.isLocal);
      setVoice({
        ...update,
        participants: steadyParticipants(voice().participants, update.participants),
        ...shownQuality(update, voice().rttTrace, performance.now()),
        ...(local && changed.length > 0 ? { screenSharing: local.sharingScreen, camOn: local.camOn } : {}),
      });
      const channelId = voice().channelId;
      if (voice().connected && channelId) for (const source of changed) announceSource(channelId, source);
      if (givenBack) stayMutedAfterListening();
    },
    onSourcePublished(source) {
      const channelId = voice().channelId;
      if (current() && voice().connected && channelId && inRegionalCall()) announceSource(channelId, source);
    },
    onCaptureRetiring(stop) {
      if (current()) followRetirement(stop);
    },
    onRecoveryRefused(text, latch) {
      if (!current()) return;
      if (latch) armCaptureLatch(false);
      void leave({ by: 'native' });
      serviceToast('native-voice:recovery', TITLE, text);
    },
    onRegionClosed() {
      if (current()) void leave({ by: 'native' });
    },
    onNativeLost(reason, fallBack, oldPeer) {
      if (current()) void nativeSoundLost(seq, reason, fallBack, oldPeer);
    },
    onDeviceMoved(flow, name, why) {
      if (current()) nativeDeviceMoved(flow, name, why);
    },
    onDeepFilterFallback(text) {
      if (current()) serviceToast('native-voice:deepfilter', 'Шумодав', text);
    },
    onMicProcDegraded(text) {
      if (current()) serviceToast('native-voice:обработка', 'Микрофон', text);
    },
    onDenoiseBypassed(text, kind) {
      if (!current()) return;
      serviceToast('native-voice:шумодав', 'Шумодав', text, kind === 'снят' ? { действие: { label: 'Выбрать шумодав', сделать: () => openSettings('audio') } } : {});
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
      if (current()) markRemoved();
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
