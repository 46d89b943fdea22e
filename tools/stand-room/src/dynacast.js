// What a video track's publisher is told of the layers its subscribers want: each layer it sends is
// wanted when an enabled subscriber wants it or better. Told again only when that changes.
import * as lk from '@livekit/protocol';
import { subscribedQualities } from './layers.js';
import { qualityOfRid } from './layers.js';

export function dynacastUpdate(track, wanted) {
  const layers = track.layers.length > 0 ? track.layers.map((l) => l.quality) : [qualityOfRid(null)];
  const qualities = subscribedQualities([...new Set(layers)].sort(), wanted);
  const said = qualities.map((q) => `${q.quality}:${q.enabled}`).join(',');
  if (said === track.dynacastSaid) return null;
  track.dynacastSaid = said;
  const codec = (track.media?.codec?.mimeType ?? '').replace(/^video\//i, '').toLowerCase();
  return new lk.SubscribedQualityUpdate({ trackSid: track.sid, subscribedQualities: qualities, subscribedCodecs: codec ? [new lk.SubscribedCodec({ codec, qualities })] : [] });
}
