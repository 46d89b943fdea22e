// The invitation into a voice room: which frames may show it, and forgetting it once answered.
import type { FrameBody } from '../core/frames';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { setCalls } from './setCalls';

export const forgetVoiceInvite = (): void => setCalls({ voiceInvite: null });

const text = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** Only a friend or someone the user already talks with may invite, into a named room of a named guild. */
export function invitesTheUser(frame: FrameBody): boolean {
  const from = frame.from as FrameBody | undefined;
  const user = me()?.steamId64;
  if (!user || !from || !text(from.id) || from.id === user) return false;
  if (![frame.channelId, frame.channelName, frame.guildId, frame.guildName].every(text)) return false;
  const state = app();
  const inviter = from.id;
  const known = state.friends.some((friend) => friend.steamId64 === inviter) || state.dms.some((dm) => dm.members.some((member) => member.steamId64 === inviter));
  return known && !state.ignored.some((person) => person.steamId64 === inviter);
}
