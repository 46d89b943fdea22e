// Which track sources a participant may publish: the token's `canPublishSources` as the room's
// enumeration; an empty list allows every source, as the room servers treat it.
import * as lk from '@livekit/protocol';

const BY_NAME = { camera: lk.TrackSource.CAMERA, microphone: lk.TrackSource.MICROPHONE, screen_share: lk.TrackSource.SCREEN_SHARE, screen_share_audio: lk.TrackSource.SCREEN_SHARE_AUDIO };

/** The sources named in a list, or null when the list is not one of known source names. */
export function sourcesFromNames(names) {
  if (!Array.isArray(names)) return null;
  const sources = names.map((name) => BY_NAME[typeof name === 'string' ? name.toLowerCase() : '']);
  return sources.every((source) => source !== undefined) ? [...new Set(sources)] : null;
}

export const sourceNames = (sources) => sources.map((source) => lk.TrackSource[source]?.toLowerCase() ?? 'unknown');

export const mayPublishSource = (permission, source) =>
  permission.canPublish && (permission.canPublishSources.length === 0 || permission.canPublishSources.includes(source));

/** Token attributes: a record of texts, else nothing. */
export function attributesOf(value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
  return Object.fromEntries(Object.entries(value).filter(([, text]) => typeof text === 'string'));
}
