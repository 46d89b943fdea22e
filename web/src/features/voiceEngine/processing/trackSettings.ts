// A capture's applied settings; a track that throws on reading them has none.

export function trackSettings(track: MediaStreamTrack): MediaTrackSettings | null {
  try {
    return track.getSettings();
  } catch {
    return null;
  }
}
