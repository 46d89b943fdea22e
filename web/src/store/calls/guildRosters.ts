// Who sits in the voice rooms of a guild that was just opened, and since when, from its answer.
import type { FrameBody } from '../core/frames';
import type { VoiceUser } from '../core/types';
import { me } from '../core/currentUser';
import { mediaSide } from '../core/mediaLink';
import { setCalls } from './setCalls';
import { toVoiceUser } from './voiceUser';

const ROSTER_START_SLACK_MS = 2000;

export interface GuildRosters {
  channels: readonly { id: string; type: string }[];
  voiceStates?: Readonly<Record<string, readonly FrameBody[]>>;
  voiceAges?: Readonly<Record<string, number>>;
}

/** The user's connected call when a read was sent, to tell later whether the read could know it. */
export interface CallAtRead {
  channelId: string | null;
  holds: (() => boolean) | null;
}

export function callAtRead(): CallAtRead {
  const voice = mediaSide().голос;
  const call = voice?.звонок();
  const channelId = call?.connected ? call.channelId : null;
  return { channelId, holds: channelId ? (voice?.callCheck(channelId) ?? null) : null };
}

/** The room of a call that went live after the read was sent: the read cannot know it. */
function callNewerThan(read: CallAtRead): string | null {
  const call = mediaSide().голос?.звонок();
  if (!call?.connected || !call.channelId) return null;
  return read.channelId === call.channelId && read.holds?.() === true ? null : call.channelId;
}

/**
 * Rooms the answer lists take its rosters, an empty one clears; rooms whose roster a frame cut stay,
 * and the user's own entry stays in a call that went live after the read was sent.
 */
export function takeGuildRosters(guild: GuildRosters, read: CallAtRead): void {
  const rosters = guild.voiceStates;
  if (!rosters) return;
  const newerCall = callNewerThan(read);
  const self = me()?.steamId64;
  setCalls((state) => {
    const voiceStates = { ...state.voiceStates };
    const voiceStarts = { ...state.voiceStarts };
    const now = Date.now();
    for (const channel of guild.channels) {
      if (channel.type !== 'voice' || channel.id in state.voiceStateCuts) continue;
      const old = state.voiceStates[channel.id] ?? [];
      const byId = new Map(old.map((user) => [user.id, user]));
      const taken: VoiceUser[] = (rosters[channel.id] ?? []).map((user) => toVoiceUser(user, byId.get(user.id as string)));
      const own = channel.id === newerCall ? old.find((user) => user.id === self) : undefined;
      if (own && !taken.some((user) => user.id === self)) taken.push(own);
      if (taken.length === 0) {
        delete voiceStates[channel.id];
        delete voiceStarts[channel.id];
        continue;
      }
      voiceStates[channel.id] = taken;
      const age = guild.voiceAges?.[channel.id];
      const known = voiceStarts[channel.id];
      if (age !== undefined && (known === undefined || Math.abs(known - (now - age)) >= ROSTER_START_SLACK_MS)) voiceStarts[channel.id] = now - age;
    }
    return { voiceStates, voiceStarts, voiceRosterVersion: state.voiceRosterVersion + 1 };
  });
}
