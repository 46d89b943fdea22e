// Ending a call: the farewell to the service, the room closed within 2.5 s, and the store reset.
import { sendFrame } from '../core/connection';
import { mediaSide } from '../core/mediaLink';
import { hideCallMediaSession } from './callMediaSession';
import { removeCallRecord } from './callRecord';
import { currentRoom, nextVoiceSeq, setCurrentRoom, voiceSeq } from './currentRoom';
import { forgetDmAdopter } from './dmContinuation';
import { abortGrantRequest, pendingJoinChannel, supersedeJoin } from './joinProgress';
import { countJoinStep } from './joinRate';
import type { LeaveOptions } from './callRequests';
import { endLadder } from './ladder';
import { clearReleaseTimer } from './microphone';
import { stopWaitingForNetwork } from './networkWait';
import { forgetPrefetches } from './prefetch';
import { currentVoiceCallSession, inRegionalCall, rememberPageGrant } from './regionalCall';
import { callFields } from './state';
import { setVoice, voice } from './voiceCell';

const LEAVE_WAIT_MS = 2500;

function closeWithin(close: Promise<void>): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => (timer = setTimeout(resolve, LEAVE_WAIT_MS)));
  return Promise.race([close.catch(() => undefined), limit]).finally(() => clearTimeout(timer));
}

export async function leave(options: LeaveOptions = {}): Promise<void> {
  if (options.accountExit && options.current && !options.current()) return;
  const now = voice();
  const channelId = now.channelId;
  const realEnd = !options.изJoin && !options.keepPresence;
  if (realEnd) {
    forgetPrefetches();
    if (pendingJoinChannel() === channelId) supersedeJoin();
  }
  clearReleaseTimer();
  if (!options.изJoin) endLadder();
  // The farewell of a regional call names the session, which is read before the room goes.
  const regional = inRegionalCall();
  const session = currentVoiceCallSession();
  const seq = nextVoiceSeq();
  stopWaitingForNetwork();
  forgetDmAdopter();
  abortGrantRequest();
  const room = currentRoom();
  setCurrentRoom(null);
  if (room) rememberPageGrant(room, null);
  setVoice({ inputDeviceSwitching: false, screenPicker: false, screenPickerOwner: null });
  if (!options.keepPresence && !options.оставитьЗапись) removeCallRecord();
  const farewell = () => {
    if (options.keepPresence || !channelId || !(now.connected || now.connecting)) return;
    if (now.connected && !options.безЗвука) mediaSide().звуки?.leaveCall();
    sendFrame({ t: 'voice:leave', d: { channelId, ...(session ? { session } : {}) } });
    countJoinStep();
  };
  const farewellFirst = options.accountExit === true || regional;
  if (farewellFirst) farewell();
  const closing = room ? closeWithin(room.disconnect(options.by ?? 'button')) : Promise.resolve();
  // An account exit does not wait for the room; a plain call says goodbye once it closed.
  if (!options.accountExit) await closing;
  if (!farewellFirst) farewell();
  if (seq !== voiceSeq()) return;
  setVoice({ ...callFields(), ...(options.изJoin ? {} : { восстановление: null, унесенИз: null, переходВ: null }) });
  hideCallMediaSession();
}
