// A voice roster entry as the store keeps it: flags as booleans, a missing name or avatar kept from before.
import type { FrameBody } from '../core/frames';
import type { VoiceUser } from '../core/types';

const str = (value: unknown): value is string => typeof value === 'string';
const flag = (value: unknown): boolean => value === true;

export function toVoiceUser(raw: FrameBody, old?: VoiceUser): VoiceUser {
  return {
    ...raw,
    id: String(raw.id),
    name: str(raw.name) ? raw.name : (old?.name ?? ''),
    avatar: raw.avatar === undefined ? (old?.avatar ?? null) : (raw.avatar as string | null),
    muted: flag(raw.muted),
    deafened: flag(raw.deafened),
    sharing: flag(raw.sharing),
    cam: flag(raw.cam),
    srvMuted: flag(raw.srvMuted),
    srvDeafened: flag(raw.srvDeafened),
  };
}
