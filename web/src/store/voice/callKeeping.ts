// Writes the running call to the tab's record after each change the user makes to it.
import { me } from '../core/currentUser';
import { writeCallRecord } from './callRecord';
import { dmAcceptanceNow } from './dmContinuation';
import { voice } from './voiceCell';

// Whether the user was muted before deafening, so that undeafening (also after a reload) restores it.
let mutedBeforeDeafen: boolean | null = null;

export const rememberMutedBeforeDeafen = (muted: boolean | null): void => {
  mutedBeforeDeafen = muted;
};
export const mutedBeforeDeafenNow = (): boolean | null => mutedBeforeDeafen;

export function keepCallRecord(): void {
  const now = voice();
  if (!now.connected || !now.channelId || !now.kind) return;
  const owner = me()?.steamId64;
  const acceptance = now.kind === 'dm' ? dmAcceptanceNow() : null;
  writeCallRecord({
    channelId: now.channelId,
    channelName: now.channelName ?? '',
    kind: now.kind,
    guildId: now.guildId,
    muted: now.selfMuted,
    deafened: now.selfDeafened,
    sharing: now.screenSharing ? now.screenQuality : null,
    ...(now.selfDeafened && mutedBeforeDeafen !== null ? { mutedBeforeDeafen } : {}),
    ...(owner ? { owner } : {}),
    ...(acceptance ? { dmAcceptance: acceptance } : {}),
  });
}
