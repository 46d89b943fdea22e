// The call this tab is in, kept in session storage so that a reload can rejoin it.
import type { CallKind, CallPlace } from './state';
import { screenQualityOf, type ScreenQuality } from './storedSettings';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const KEY = STORAGE_KEYS.callRecord;

export interface CallRecord extends CallPlace {
  muted: boolean;
  deafened: boolean;
  sharing: ScreenQuality | null;
  mutedBeforeDeafen?: boolean;
  owner?: string;
  dmAcceptance?: { actor: string; purpose: unknown };
}

export function writeCallRecord(record: CallRecord): void {
  try {
    sessionStorage.setItem(KEY, JSON.stringify(record));
  } catch {
    // Without storage a reload simply leaves the call.
  }
}

export function removeCallRecord(): void {
  try {
    sessionStorage.removeItem(KEY);
  } catch {
    // Nothing to remove.
  }
}

export function hasCallRecord(): boolean {
  try {
    return sessionStorage.getItem(KEY) !== null;
  } catch {
    return false;
  }
}

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/**
 * The stored call, read for the signed-in person: "invalid" when it belongs to someone else or
 * cannot be read (the caller then removes it), null when there is none.
 */
export function readCallRecord(me: string, guildOf: (channelId: string) => string | null): CallRecord | 'invalid' | null {
  let raw: string | null;
  try {
    raw = sessionStorage.getItem(KEY);
  } catch {
    return null;
  }
  if (raw === null) return null;
  let value: Record<string, unknown>;
  try {
    const parsed: unknown = JSON.parse(raw);
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return 'invalid';
    value = parsed as Record<string, unknown>;
  } catch {
    return 'invalid';
  }
  const channelId = text(value.channelId);
  if (!channelId) return 'invalid';
  if (value.owner !== undefined && value.owner !== me) return 'invalid';
  const acceptance = value.dmAcceptance as { actor?: unknown; purpose?: unknown } | undefined;
  if (acceptance !== undefined && (typeof acceptance !== 'object' || acceptance === null || acceptance.actor !== me)) return 'invalid';
  const kind: CallKind = value.kind === 'dm' ? 'dm' : 'channel';
  const deafened = value.deafened === true;
  return {
    channelId,
    channelName: text(value.channelName) ?? '',
    kind,
    guildId: text(value.guildId) ?? (kind === 'channel' ? guildOf(channelId) : null),
    muted: value.muted === true,
    deafened,
    sharing: typeof value.sharing === 'string' ? screenQualityOf(value.sharing) : null,
    ...(deafened && typeof value.mutedBeforeDeafen === 'boolean' ? { mutedBeforeDeafen: value.mutedBeforeDeafen } : {}),
    ...(typeof value.owner === 'string' ? { owner: value.owner } : {}),
    ...(acceptance ? { dmAcceptance: { actor: me, purpose: acceptance.purpose } } : {}),
  };
}
