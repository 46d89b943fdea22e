// A profile link opened while signed out, kept for a day so that the profile opens once after sign-in.
import { pageStorages } from './pageStorages';
const KEY = 'quoval.profileBeforeLogin';
const VALID_MS = 86_400_000;
const MAX_STORED = 256;
const MAX_PATH = 45;

/** The account id of a profile path: "/u/" + 17 digits, or "u" and 16..40 lowercase letters or digits. */
export function profileIdFromPath(path: string): string | null {
  if (path.length > MAX_PATH) return null;
  const match = /^\/u\/(\d{17}|u[a-z0-9]{16,40})\/?$/.exec(path);
  return match ? match[1] : null;
}

export const profilePath = (id: string) => `/u/${encodeURIComponent(id)}`;

export function rememberProfile(id: string, now = Date.now()): void {
  const text = JSON.stringify({ id, at: now });
  if (text.length > MAX_STORED) return;
  for (const storage of pageStorages()) {
    try {
      storage.setItem(KEY, text);
    } catch {
      // Not carried across sign-in then.
    }
  }
}

export function readRememberedProfile(now = Date.now()): string | null {
  for (const storage of pageStorages()) {
    let raw: string | null;
    try {
      raw = storage.getItem(KEY);
    } catch {
      raw = null;
    }
    if (raw === null || raw.length > MAX_STORED) continue;
    try {
      const { id, at } = JSON.parse(raw) as { id?: unknown; at?: unknown };
      if (typeof id !== 'string' || profileIdFromPath(`/u/${id}`) === null) continue;
      if (typeof at !== 'number' || !Number.isFinite(at) || at > now || now - at > VALID_MS) continue;
      return id;
    } catch {
      // A broken value counts as none.
    }
  }
  return null;
}

export function forgetRememberedProfile(): void {
  for (const storage of pageStorages()) {
    try {
      storage.removeItem(KEY);
    } catch {
      // Nothing stored.
    }
  }
}

/** Takes the remembered profile once. */
export function takeRememberedProfile(now = Date.now()): string | null {
  const id = readRememberedProfile(now);
  forgetRememberedProfile();
  return id;
}
