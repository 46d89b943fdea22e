// The tab's last place, kept in session storage across reloads.
export type LastPlace = { вид: 'guild'; guildId: string; channelId: string } | { вид: 'dm'; dmId: string } | { вид: 'home' };

const KEY = 'quoval_место';

function valid(place: unknown): LastPlace | null {
  if (!place || typeof place !== 'object') return null;
  const p = place as Record<string, unknown>;
  if (p.вид === 'guild' && typeof p.guildId === 'string' && p.guildId !== '') {
    return { вид: 'guild', guildId: p.guildId, channelId: typeof p.channelId === 'string' ? p.channelId : '' };
  }
  if (p.вид === 'dm' && typeof p.dmId === 'string' && p.dmId !== '') return { вид: 'dm', dmId: p.dmId };
  if (p.вид === 'home') return { вид: 'home' };
  return null;
}

export function readLastPlace(): LastPlace | null {
  try {
    const raw = sessionStorage.getItem(KEY);
    return raw === null ? null : valid(JSON.parse(raw));
  } catch {
    return null;
  }
}

export function writeLastPlace(place: LastPlace): void {
  const checked = valid(place);
  if (!checked) return;
  try {
    sessionStorage.setItem(KEY, JSON.stringify(checked));
  } catch {
    // Losing the last place only means the tab opens at home.
  }
}

export function forgetLastPlace(): void {
  try {
    sessionStorage.removeItem(KEY);
  } catch {
    // Nothing to forget in an unusable storage.
  }
}
