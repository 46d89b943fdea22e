// The engine's only reaches inside the SDK. Each checks the shape it expects first, so a new SDK
// version that moved it is noticed (logged, and failed by its test) instead of misbehaving quietly.
import { RemoteTrack, type LocalTrack, type Room } from 'livekit-client';

type TimeSyncHost = { registerTimeSyncUpdate?: (this: unknown) => void };

let timeSyncHooked = false;

/**
 * The SDK's per-track time synchronisation loop stays off unless `wanted()` says otherwise at the
 * moment a track starts it. Answers whether the hook is in place.
 */
export function switchOffTimeSync(wanted: () => boolean): boolean {
  if (timeSyncHooked) return true;
  const proto = RemoteTrack.prototype as unknown as TimeSyncHost;
  const original = proto.registerTimeSyncUpdate;
  if (typeof original !== 'function') {
    console.warn('[голос] SDK: у RemoteTrack нет registerTimeSyncUpdate — сверку времени не выключить');
    return false;
  }
  proto.registerTimeSyncUpdate = function registerTimeSyncUpdate(this: unknown) {
    if (wanted()) original.call(this);
  };
  timeSyncHooked = true;
  return true;
}

interface SubscriberTransport {
  restartingIce: boolean;
  pendingCandidates: RTCIceCandidateInit[];
  addIceCandidate(candidate: RTCIceCandidateInit): Promise<void>;
}

/** The subscribing transport as the receive unjamming needs it, or null when the SDK has none of that shape. */
export function subscriberTransport(room: Room): SubscriberTransport | null {
  const engine = (room as unknown as { engine?: { pcManager?: { subscriber?: unknown } } }).engine;
  const transport = engine?.pcManager?.subscriber as Partial<SubscriberTransport> | undefined;
  if (!transport) return null;
  if (typeof transport.restartingIce !== 'boolean' || !Array.isArray(transport.pendingCandidates) || typeof transport.addIceCandidate !== 'function') {
    return null;
  }
  return transport as SubscriberTransport;
}

/**
 * A subscriber stuck in an ICE restart gets its flag cleared and its queued remote candidates
 * added. Answers how many candidates went in.
 */
export async function расклинитьПриём(room: Room): Promise<number> {
  const transport = subscriberTransport(room);
  if (!transport?.restartingIce) return 0;
  const queued = transport.pendingCandidates;
  transport.pendingCandidates = [];
  transport.restartingIce = false;
  let added = 0;
  for (const candidate of queued) {
    try {
      await transport.addIceCandidate(candidate);
      added += 1;
    } catch (error) {
      console.warn('[голос] кандидат приёма не принят:', error);
    }
  }
  return added;
}

/**
 * The capture itself under a local track: with a processor set, the SDK's `mediaStreamTrack` is
 * the processed output, and settings, meters and the echo guard need the microphone's own track.
 */
export function rawCapture(track: LocalTrack): MediaStreamTrack {
  const own = (track as unknown as { _mediaStreamTrack?: unknown })._mediaStreamTrack;
  return own && typeof (own as MediaStreamTrack).getSettings === 'function' ? (own as MediaStreamTrack) : track.mediaStreamTrack;
}

interface TrackChangeLock {
  lock(): Promise<() => void>;
}

let lockMissingTold = false;

/**
 * Resolves once the SDK has finished the capture change it is making on `track` (a restart adopts
 * its new capture only after the processor restarted on it); at once when the SDK has no such lock.
 */
export async function captureChangeSettled(track: LocalTrack): Promise<void> {
  const lock = (track as unknown as { trackChangeLock?: Partial<TrackChangeLock> }).trackChangeLock;
  if (typeof lock?.lock !== 'function') {
    if (!lockMissingTold) console.warn('[голос] SDK: у LocalTrack нет trackChangeLock — пересборка не ждёт смены захвата');
    lockMissingTold = true;
    return;
  }
  const unlock = await lock.lock();
  unlock();
}
