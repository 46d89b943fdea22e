// Who sits in the voice rooms of a guild that was just opened, and since when, from its answer.
import type { FrameBody } from '../core/frames';
import { setCalls } from './setCalls';
import { toVoiceUser } from './voiceUser';

const ROSTER_START_SLACK_MS = 2000;

export interface GuildRosters {
  channels: readonly { id: string; type: string }[];
  voiceStates?: Readonly<Record<string, readonly FrameBody[]>>;
  voiceAges?: Readonly<Record<string, number>>;
}

/** Rooms the answer lists take its rosters, an empty one clears; rooms whose roster a frame cut stay. */
export function takeGuildRosters(guild: GuildRosters): void {
  const rosters = guild.voiceStates;
  if (!rosters) return;
  setCalls((state) => {
    const voiceStates = { ...state.voiceStates };
    const voiceStarts = { ...state.voiceStarts };
    const now = Date.now();
    for (const channel of guild.channels) {
      if (channel.type !== 'voice' || channel.id in state.voiceStateCuts) continue;
      const roster = rosters[channel.id];
      if (!roster || roster.length === 0) {
        delete voiceStates[channel.id];
        delete voiceStarts[channel.id];
        continue;
      }
      const old = new Map((state.voiceStates[channel.id] ?? []).map((user) => [user.id, user]));
      voiceStates[channel.id] = roster.map((user) => toVoiceUser(user, old.get(user.id as string)));
      const age = guild.voiceAges?.[channel.id];
      const known = voiceStarts[channel.id];
      if (age !== undefined && (known === undefined || Math.abs(known - (now - age)) >= ROSTER_START_SLACK_MS)) voiceStarts[channel.id] = now - age;
    }
    return { voiceStates, voiceStarts, voiceRosterVersion: state.voiceRosterVersion + 1 };
  });
}
