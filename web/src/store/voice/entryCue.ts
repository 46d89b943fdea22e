// The entry cue of a hand join: a random mark sent with `voice:join`; the service's acknowledgement
// within 10 s plays the join sound, unless the channel plays its own or the user hears nothing.
import { captureSessionOwner } from '../../services/session/useSession';
import { newUuid } from '../../shared/uuid';
import { connectMedia, mediaSide } from '../core/mediaLink';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { subscribeVoice, voice } from './voiceCell';

const ACK_WINDOW_MS = 10_000;

let pending: { channelId: string; cue: string; owner: () => boolean; timer: ReturnType<typeof setTimeout> } | null = null;
// The cue of the current join stays its room proof after the acknowledgement, until the call moves.
let joinProof: { channelId: string; cue: string } | null = null;

export const ownJoinProof = (channelId: string): string | null => (joinProof?.channelId === channelId ? joinProof.cue : null);

export function dropEntryCue(): void {
  if (pending) clearTimeout(pending.timer);
  pending = null;
}

/** A new cue for a hand join of that channel; an older one is dropped. */
export function newEntryCue(channelId: string): string {
  dropEntryCue();
  const cue = newUuid();
  pending = { channelId, cue, owner: captureSessionOwner(), timer: setTimeout(dropEntryCue, ACK_WINDOW_MS) };
  joinProof = { channelId, cue };
  return cue;
}

function deafenedByServer(channelId: string): boolean {
  const id = me()?.steamId64;
  if (!id) return false;
  return app().voiceRestrictions[id]?.deafened === true || (app().voiceStates[channelId] ?? []).some((person) => person.id === id && person.srvDeafened);
}

function acknowledged(channelId: string, cue: string, custom: boolean): void {
  const cued = pending;
  if (!cued || cued.channelId !== channelId || cued.cue !== cue) return;
  dropEntryCue();
  if (!cued.owner() || custom || voice().selfDeafened || deafenedByServer(channelId)) return;
  mediaSide().звуки?.joinCall();
}

/** A change of channel, a disconnect or a change of regional connection drops the pending cue. */
export function followEntryCue(): () => void {
  const stopAcks = connectMedia('entrySound', acknowledged);
  const stopWatch = subscribeVoice((state, previous) => {
    const moved = state.channelId !== previous.channelId || state.regionConnection !== previous.regionConnection;
    if (moved || (previous.connected && !state.connected)) {
      dropEntryCue();
      if (joinProof?.channelId !== state.channelId) joinProof = null;
    }
  });
  return () => {
    stopAcks();
    stopWatch();
    dropEntryCue();
    joinProof = null;
  };
}
