// What the service hears of the user in a call: the entry, then the microphone, screen and camera.
// In a regional call every frame carries the call's session record; the entry also the page proof.
import { sendFrame } from '../core/connection';
import { currentRoom } from './currentRoom';
import { inRegionalCall, sessionFields } from './regionalCall';
import { resendShareWatch } from './shareWatch';
import type { MediaSource } from './roomSeam';
import { voice } from './voiceCell';

/**
 * What the last camera and screen frames said. The store and the room's update both report one
 * switch; the service hears it once. A new entry says everything again.
 */
const lastSaid = new Map<MediaSource, string>();

function sayOnce(source: MediaSource, type: 'voice:screen' | 'voice:cam', d: Record<string, unknown>): void {
  const said = JSON.stringify(d);
  if (lastSaid.get(source) === said) return;
  lastSaid.set(source, said);
  sendFrame({ t: type, d });
}

/** Forgets what was said, as a fresh page has it. */
export function resetAnnouncements(): void {
  lastSaid.clear();
}

export function announceMic(channelId: string): void {
  const session = sessionFields(false);
  if (!session) return;
  const now = voice();
  sendFrame({ t: 'voice:mic', d: { channelId, muted: now.selfMuted, deafened: now.selfDeafened, ...session } });
}

/**
 * A camera or screen switch. In a regional call it names the publication: switching on waits for a
 * live one (its publication announces it), switching off waits until no live one is left.
 */
export function announceSource(channelId: string, source: MediaSource): void {
  const now = voice();
  const on = source === 'screen' ? now.screenSharing : now.camOn;
  const flag = source === 'screen' ? { sharing: on } : { cam: on };
  const type = source === 'screen' ? 'voice:screen' : 'voice:cam';
  if (!inRegionalCall()) {
    sayOnce(source, type, { channelId, ...flag });
    return;
  }
  const session = sessionFields(false);
  const room = currentRoom();
  if (!session || !room || (!on && room.regional.publication(source, true) !== null)) return;
  const publication = room.regional.publication(source, on);
  if (publication) sayOnce(source, type, { channelId, ...flag, ...session, publication });
}

/** The entry and every switch after it; false (and nothing sent) when a regional call lacks its session or proof. */
export function announceCall(channelId: string, entry: Record<string, unknown> = {}): boolean {
  const session = sessionFields(true);
  if (!session) return false;
  lastSaid.clear();
  const now = voice();
  sendFrame({ t: 'voice:join', d: { channelId, muted: now.selfMuted, deafened: now.selfDeafened, ...entry, ...session } });
  announceMic(channelId);
  announceSource(channelId, 'screen');
  announceSource(channelId, 'camera');
  return true;
}

/** The gateway asks again who is in the call: everything once more, and the watched screen a little later. */
export function reannounceCall(): void {
  const now = voice();
  if (!now.connected || !now.channelId) return;
  const channelId = now.channelId;
  if (!announceCall(channelId)) return;
  resendShareWatch();
}
