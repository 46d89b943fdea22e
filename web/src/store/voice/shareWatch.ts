// Which share the user watches, what the page receives, and telling the service about the watch a
// little later (a quick look elsewhere and back sends nothing) within a limit of sends per minute.
import { sendFrame } from '../core/connection';
import { currentRoom, voiceSeq } from './currentRoom';
import { screenEngine, type ScreenRoom } from './screenSeam';
import { setVoice, subscribeVoice, voice } from './voiceCell';

export const WATCH_AFTER_MS = 1500;
export const WATCH_SENDS = 18;
export const WATCH_WINDOW_MS = 60_000;

const screen = (): ScreenRoom | null => {
  const room = currentRoom();
  return room ? (screenEngine()?.of(room) ?? null) : null;
};

/** The share the user watches; while its view is hidden the page still keeps it as the active one. */
export function setWatchedScreen(identity: string | null, hidden: string | null = null): void {
  if (voice().смотрюПоказ !== identity) setVoice({ смотрюПоказ: identity });
  screen()?.setScreenActive(identity ?? hidden);
}

export const pauseIncomingScreen = (paused: boolean): void => screen()?.setScreenPaused(paused);
export const pauseOwnScreenPreview = (paused: boolean): void => screen()?.setOwnScreenPreviewPaused(paused);
export const setScreenAudioFocus = (identity: string | null): void => screen()?.setScreenAudioFocus(identity);
export const переподключитьПоказ = (identity: string): void => screen()?.переподключитьПоказ(identity);

export function setScreenQuality(identity: string, quality: 'low' | 'max'): void {
  setVoice({ screenQualities: { ...voice().screenQualities, [identity]: quality } });
  screen()?.setScreenQuality(identity, quality);
}

interface Watch {
  channelId: string;
  sharer: string | null;
  share: string | undefined;
}

const same = (a: Watch | null, b: Watch | null) => a?.channelId === b?.channelId && a?.sharer === b?.sharer && a?.share === b?.share;

let sent: Watch | null = null;
let sends: number[] = [];
let timer: ReturnType<typeof setTimeout> | null = null;

function wanted(): Watch | null {
  const now = voice();
  if (!now.connected || !now.channelId) return null;
  const sharer = now.смотрюПоказ;
  const share = sharer ? (screen()?.screenTrackId(sharer) ?? undefined) : undefined;
  return { channelId: now.channelId, sharer, share };
}

function schedule(ms: number): void {
  if (timer) clearTimeout(timer);
  timer = setTimeout(flush, ms);
}

function flush(): void {
  timer = null;
  const watch = wanted();
  if (!watch || same(watch, sent)) return;
  // Not watching anything in a channel never told of a watch needs no word.
  if (watch.sharer === null && sent?.channelId !== watch.channelId) {
    sent = watch;
    return;
  }
  const now = Date.now();
  sends = sends.filter((at) => now - at < WATCH_WINDOW_MS);
  if (sends.length >= WATCH_SENDS) {
    schedule(sends[0] + WATCH_WINDOW_MS - now);
    return;
  }
  sends.push(now);
  sent = watch;
  sendFrame({ t: 'voice:watch', d: { channelId: watch.channelId, sharer: watch.sharer, ...(watch.share ? { share: watch.share.slice(0, 96) } : {}) } });
}

/** Follows the watched sharer, the channel, the connection and the participants. */
export function followShareWatch(): () => void {
  let seq = voiceSeq();
  return subscribeVoice((state, before) => {
    if (state.channelId !== before.channelId) sent = null;
    const moved = seq !== voiceSeq();
    seq = voiceSeq();
    if (moved || state.смотрюПоказ !== before.смотрюПоказ || state.channelId !== before.channelId || state.connected !== before.connected || state.participants !== before.participants) {
      if (!timer) schedule(WATCH_AFTER_MS);
    }
  });
}

/** The service forgot the watch: it is told again a little later. */
export function resendShareWatch(): void {
  sent = null;
  schedule(WATCH_AFTER_MS);
}

export function resetShareWatch(): void {
  if (timer) clearTimeout(timer);
  timer = null;
  sent = null;
  sends = [];
}
