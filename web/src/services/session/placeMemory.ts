// The place a signed-out person wanted to open, kept for an hour so that sign-in can take them there.
const KEY = 'quoval.placeBeforeLogin';
const VALID_MS = 3_600_000;

export type Place =
  | { guildId: string; channelId: string; messageId?: string }
  | { guildId: string; eventId: string };

/** Channel, message and event paths of the application. */
export function placeFromPath(path: string): Place | null {
  const channel = /^\/channels\/([^/?#]+)\/([^/?#]+)(?:\/([^/?#]+))?\/?$/.exec(path);
  if (channel && channel[1] !== '@me') {
    const [, guildId, channelId, messageId] = channel;
    return messageId ? { guildId, channelId, messageId } : { guildId, channelId };
  }
  const event = /^\/events\/([^/?#]+)\/([^/?#]+)\/?$/.exec(path);
  if (event) return { guildId: event[1], eventId: event[2] };
  return null;
}

export function rememberPlace(path: string, now = Date.now()): void {
  const place = placeFromPath(path);
  if (!place) return;
  try {
    localStorage.setItem(KEY, JSON.stringify({ ...place, когда: now }));
  } catch {
    // Without storage the place is simply not carried across sign-in.
  }
}

export function forgetRememberedPlace(): void {
  try {
    localStorage.removeItem(KEY);
  } catch {
    // Nothing stored.
  }
}

export function takeRememberedPlace(now = Date.now()): Place | null {
  let raw: string | null;
  try {
    raw = localStorage.getItem(KEY);
    localStorage.removeItem(KEY);
  } catch {
    return null;
  }
  if (raw === null || raw.length > 512) return null;
  let value: Record<string, unknown>;
  try {
    value = JSON.parse(raw) as Record<string, unknown>;
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object') return null;
  const когда = value.когда;
  if (typeof когда !== 'number' || !Number.isFinite(когда) || когда > now || now - когда > VALID_MS) return null;
  const str = (field: unknown) => (typeof field === 'string' && field !== '' ? field : null);
  const guildId = str(value.guildId);
  if (!guildId) return null;
  const eventId = str(value.eventId);
  if (eventId) return { guildId, eventId };
  const channelId = str(value.channelId);
  if (!channelId) return null;
  const messageId = str(value.messageId);
  return messageId ? { guildId, channelId, messageId } : { guildId, channelId };
}

export function trackPlaceOnStatus(previous: string, status: string, path: string): void {
  if (status !== 'out' || previous === 'out') return;
  if (previous === 'in') forgetRememberedPlace();
  else rememberPlace(path);
}
