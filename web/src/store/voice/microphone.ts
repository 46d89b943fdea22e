// Mute, deafen and push-to-talk: the user's own switches, what the room is told and what the
// service and the stored call record hear of them.
import { mediaSide } from '../core/mediaLink';
import { serviceToast } from '../view';
import { announceMic } from './callAnnouncement';
import { currentRoom } from './currentRoom';
import type { VoiceRoom } from './roomSeam';
import { keepCallRecord, mutedBeforeDeafenNow, rememberMutedBeforeDeafen } from './callKeeping';
import { saveSetting } from './settings';
import { setVoice, voice } from './voiceCell';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const LISTEN_ONLY_MIC = 'Микрофон недоступен — сначала включите его';
const LISTEN_ONLY_CHANNEL = 'В этом канале можно только слушать';
const LISTEN_ONLY_NATIVE = 'Звук через приложение отвалился — микрофон возвращается браузеру';

/** The gate the room applies: deliberately silent when muted or deafened, open unless push-to-talk is up. */
export function micGate(): { deliberateMute: boolean; gateOpen: boolean } {
  const now = voice();
  return { deliberateMute: now.selfMuted || now.selfDeafened, gateOpen: now.inputMode !== 'ptt' || now.pttHeld };
}

/** The shell's push-to-talk following: the release delay in "ptt" mode, else off (null). */
export function pttFollow(): number | null {
  const now = voice();
  return now.inputMode === 'ptt' ? now.pttReleaseDelayMs : null;
}

export function applyMicToRoom(): void {
  const gate = micGate();
  const room = currentRoom();
  room?.setPttFollow(pttFollow());
  void room?.applyMic(gate.deliberateMute, gate.gateOpen);
}

function announce(): void {
  const now = voice();
  if (now.connected && now.channelId) announceMic(now.channelId);
  keepCallRecord();
}

// Every change of the switches moves the revision, so that a late microphone retry does not undo it.
let switchRevision = 0;
let retryingIn: VoiceRoom | null = null;

/** Listening only for want of a microphone: capture it again, and speak when it came back. */
async function retryMicrophone(): Promise<void> {
  const room = currentRoom();
  if (!room || retryingIn === room) return;
  retryingIn = room;
  const before = voice();
  const revision = switchRevision;
  try {
    const back = await room.повторитьМикрофон();
    const now = voice();
    const unchanged = currentRoom() === room && now.channelId === before.channelId && revision === switchRevision && now.selfMuted === before.selfMuted && now.selfDeafened === before.selfDeafened;
    if (!back || !unchanged) return;
    switchRevision += 1;
    setVoice({ selfMuted: false, selfDeafened: false });
    applyMicToRoom();
    room.setDeafened(false);
    announce();
  } catch {
    // The microphone stays away; the room has told the user why.
  } finally {
    if (retryingIn === room) retryingIn = null;
  }
}

export function toggleMute(): void {
  const now = voice();
  if (now.listenOnly && now.listenOnlyПричина !== 'микрофон') {
    serviceToast('voice-listen-only', 'Голосовой канал', now.listenOnlyПричина === 'натив' ? LISTEN_ONLY_NATIVE : LISTEN_ONLY_CHANNEL);
    return;
  }
  if (now.listenOnly) {
    void retryMicrophone();
    return;
  }
  switchRevision += 1;
  const sounds = mediaSide().звуки;
  if (now.selfDeafened && now.selfMuted) {
    setVoice({ selfMuted: false, selfDeafened: false });
    sounds?.deafenOff();
  } else {
    setVoice({ selfMuted: !now.selfMuted });
    if (now.selfMuted) sounds?.muteOff();
    else sounds?.muteOn();
  }
  applyMicToRoom();
  currentRoom()?.setDeafened(voice().selfDeafened);
  announce();
}

/** The room gave the microphone back after listening only: it stays shut until the user unmutes. */
export function stayMutedAfterListening(): void {
  if (voice().selfMuted) return;
  switchRevision += 1;
  setVoice({ selfMuted: true });
  applyMicToRoom();
  announce();
}

export function toggleDeafen(): void {
  const now = voice();
  switchRevision += 1;
  if (now.selfDeafened) {
    setVoice({ selfDeafened: false, selfMuted: mutedBeforeDeafenNow() ?? true });
    rememberMutedBeforeDeafen(null);
    mediaSide().звуки?.deafenOff();
  } else {
    rememberMutedBeforeDeafen(now.selfMuted);
    setVoice({ selfDeafened: true, selfMuted: true });
    mediaSide().звуки?.deafenOn();
  }
  currentRoom()?.setDeafened(voice().selfDeafened);
  applyMicToRoom();
  announce();
}

let releaseTimer: ReturnType<typeof setTimeout> | null = null;

export function clearReleaseTimer(): void {
  if (releaseTimer !== null) clearTimeout(releaseTimer);
  releaseTimer = null;
}

function hold(held: boolean): void {
  const now = voice();
  if (now.pttHeld === held) return;
  setVoice({ pttHeld: held });
  applyMicToRoom();
  if (now.selfMuted || now.selfDeafened) return;
  if (held) mediaSide().звуки?.pttOn();
  else mediaSide().звуки?.pttOff();
}

/** A press opens at once; a release waits the user's delay, and a press within it keeps talking. */
export function pushToTalk(pressed: boolean, immediate = false): void {
  const now = voice();
  if (now.inputMode !== 'ptt') return;
  if (pressed) {
    if (now.listenOnly) {
      serviceToast('voice-listen-only', 'Голосовой канал', now.listenOnlyПричина === 'микрофон' ? LISTEN_ONLY_MIC : LISTEN_ONLY_CHANNEL);
      return;
    }
    clearReleaseTimer();
    hold(true);
    return;
  }
  if (immediate || now.pttReleaseDelayMs <= 0) {
    clearReleaseTimer();
    hold(false);
    return;
  }
  clearReleaseTimer();
  releaseTimer = setTimeout(() => {
    releaseTimer = null;
    hold(false);
  }, now.pttReleaseDelayMs);
}

export function setPttKey(code: string): void {
  pushToTalk(false, true);
  saveSetting(STORAGE_KEYS.pttKey, code);
  setVoice({ pttKey: code });
}
