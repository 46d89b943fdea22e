// What the service hears of the user in a call: the entry, then the microphone, screen and camera.
import { sendFrame } from '../core/connection';
import { voice } from './voiceCell';

const WATCH_AFTER_MS = 1500;

export function announceCall(channelId: string, entry: Record<string, unknown> = {}): void {
  const now = voice();
  sendFrame({ t: 'voice:join', d: { channelId, muted: now.selfMuted, deafened: now.selfDeafened, ...entry } });
  sendFrame({ t: 'voice:mic', d: { channelId, muted: now.selfMuted, deafened: now.selfDeafened } });
  sendFrame({ t: 'voice:screen', d: { channelId, sharing: now.screenSharing } });
  sendFrame({ t: 'voice:cam', d: { channelId, cam: now.camOn } });
}

/** The gateway asks again who is in the call: everything once more, and the watched screen a little later. */
export function reannounceCall(): void {
  const now = voice();
  if (!now.connected || !now.channelId) return;
  const channelId = now.channelId;
  announceCall(channelId);
  const sharer = now.смотрюПоказ;
  if (!sharer) return;
  setTimeout(() => {
    const later = voice();
    if (later.connected && later.channelId === channelId && later.смотрюПоказ === sharer) sendFrame({ t: 'voice:watch', d: { channelId, sharer } });
  }, WATCH_AFTER_MS);
}
