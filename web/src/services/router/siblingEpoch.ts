// Markers of the sibling music service's grants in local storage. The router and the session read
// them to tell whether those grants changed while an answer was on its way.
export const SIBLING_EPOCH_KEY = 'quoval_vorla_epoch';
export const SIBLING_GRANT_PREFIX = 'quoval_vorla_v1:';

export function readSiblingEpoch(): string | null {
  try {
    return localStorage.getItem(SIBLING_EPOCH_KEY);
  } catch {
    return null;
  }
}

function freshEpoch(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    try {
      return crypto.randomUUID();
    } catch {
      // randomUUID exists only in secure contexts on some engines.
    }
  }
  return `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export function renewSiblingEpoch(): string {
  const epoch = freshEpoch();
  try {
    localStorage.setItem(SIBLING_EPOCH_KEY, epoch);
  } catch {
    // An unwritable storage keeps the old marker; readers then see no change.
  }
  return epoch;
}

/** The grant keys, or null when storage cannot be read. */
export function siblingGrantKeys(): string[] | null {
  try {
    const keys: string[] = [];
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i);
      if (key !== null && key.startsWith(SIBLING_GRANT_PREFIX)) keys.push(key);
    }
    return keys;
  } catch {
    return null;
  }
}
