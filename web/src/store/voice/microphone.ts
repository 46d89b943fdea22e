// Mute, deafen and push-to-talk: the user's own switches, what the room is told and what the
// service and the stored call record hear of them.
import { sendFrame } from '../core/connection';
import { serviceToast } from '../view';
import { currentRoom } from './currentRoom';
import { keepCallRecord, mutedBeforeDeafenNow, rememberMutedBeforeDeafen } from './callKeeping';
import { saveSetting } from './settings';
import { setVoice, voice } from './voiceCell';

const LISTEN_ONLY_MIC = 'Микрофон недоступен — сначала включите его';
const LISTEN_ONLY_CHANNEL = 'В этом канале можно только слушать';
const LISTEN_ONLY_NATIVE = 'Звук через приложение отвалился — микрофон возвращается браузеру';

/** The gate the room applies: deliberately silent when muted or deafened, open unless push-to-talk is up. */
export function micGate(): { deliberateMute: boolean; gateOpen: boolean } {
  const now = voice();
  return { deliberateMute: now.selfMuted || now.selfDeafened, gateOpen: now.inputMode !== 'ptt' || now.pttHeld };
}

export function applyMicToRoom(): void {
  const gate = micGate();
  void currentRoom()?.applyMic(gate.deliberateMute, gate.gateOpen);
}

function announce(): void {
  const now = voice();
  if (now.connected && now.channelId) sendFrame({ t: 'voice:mic', d: { channelId: now.channelId, muted: now.selfMuted, deafened: now.selfDeafened } });
  keepCallRecord();
}

export function toggleMute(): void {
  const now = voice();
  if (now.listenOnly && now.listenOnlyПричина !== 'микрофон') {
    serviceToast('voice-listen-only', 'Голосовой канал', now.listenOnlyПричина === 'натив' ? LISTEN_ONLY_NATIVE : LISTEN_ONLY_CHANNEL);
    return;
  }
  if (now.selfDeafened && now.selfMuted) setVoice({ selfMuted: false, selfDeafened: false });
  else setVoice({ selfMuted: !now.selfMuted });
  applyMicToRoom();
  currentRoom()?.setDeafened(voice().selfDeafened);
  announce();
}

export function toggleDeafen(): void {
  const now = voice();
  if (now.selfDeafened) {
    setVoice({ selfDeafened: false, selfMuted: mutedBeforeDeafenNow() ?? true });
    rememberMutedBeforeDeafen(null);
  } else {
    rememberMutedBeforeDeafen(now.selfMuted);
    setVoice({ selfDeafened: true, selfMuted: true });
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
  if (voice().pttHeld === held) return;
  setVoice({ pttHeld: held });
  applyMicToRoom();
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
  saveSetting('quoval_ptt_key', code);
  setVoice({ pttKey: code });
}
