// The simulcast layers of a published video track: the client names them by rid ("q", "h", "f" for
// low, medium and high) and describes their sizes when it adds the track. A track sent without
// layers is one high layer.
import * as lk from '@livekit/protocol';

const QUALITY_OF_RID = { q: lk.VideoQuality.LOW, h: lk.VideoQuality.MEDIUM, f: lk.VideoQuality.HIGH };

export const qualityOfRid = (rid) => (rid ? QUALITY_OF_RID[rid] ?? lk.VideoQuality.HIGH : lk.VideoQuality.HIGH);

export const qualityName = (quality) => lk.VideoQuality[quality]?.toLowerCase() ?? 'off';

/** The quality a subscriber asks for: by the size it shows the track at when it names one, else by name. */
export function wantedQuality(described, { quality, width, height }) {
  if (width > 0 && height > 0 && described.length > 0) {
    const bySize = [...described].sort((a, b) => a.width * a.height - b.width * b.height);
    return (bySize.find((l) => l.width >= width && l.height >= height) ?? bySize.at(-1)).quality;
  }
  return Object.values(QUALITY_OF_RID).includes(quality) ? quality : lk.VideoQuality.HIGH;
}

/** Among the layers that still arrive, the best one not above the wanted quality, else the lowest. */
export function chooseLayer(live, wanted) {
  if (live.length === 0) return null;
  const sorted = [...live].sort((a, b) => a.quality - b.quality);
  return sorted.filter((l) => l.quality <= wanted).at(-1) ?? sorted[0];
}

/** What dynacast tells the publisher: each of its layers is wanted when a subscriber wants it or better. */
export function subscribedQualities(qualities, wanted) {
  const top = wanted.length === 0 ? -1 : Math.max(...wanted);
  return qualities.map((quality) => new lk.SubscribedQuality({ quality, enabled: quality <= top }));
}
