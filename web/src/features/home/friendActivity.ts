// What the friends page's row says a friend is doing: the voice room they sit in (or only its kind
// when they hide it) with their stream and camera, their games, and their custom status.
import { activitiesOf, type ActivityEntry, type VoicePlace } from '../../kit/activities';
import { gameInfo, type GameInfo } from '../../shared/games';
import type { DmSummary } from '../../shared/wire/people';
import type { VoiceUser } from '../../store';

export interface FriendActivityInput {
  voiceStates: Record<string, readonly VoiceUser[]>;
  voiceNames: Record<string, string>;
  dms: readonly DmSummary[];
  activity: Record<string, unknown> | undefined;
}

function placeOf(id: string, input: FriendActivityInput): { place: VoicePlace; user: VoiceUser } | null {
  for (const [channelId, people] of Object.entries(input.voiceStates)) {
    const user = people.find((person) => person.id === id);
    if (!user) continue;
    const dm = input.dms.find((known) => known.id === channelId);
    if (dm) return { place: dm.type === 'group' ? { room: 'group', name: dm.name ?? null } : { room: 'dm' }, user };
    return { place: { room: 'channel', name: input.voiceNames[channelId] ?? null, channelId }, user };
  }
  return null;
}

export function friendActivity(id: string, input: FriendActivityInput): { activities: ActivityEntry[]; custom: { text: string; emoji?: string | null } | null } {
  const activity = input.activity ?? {};
  const found = placeOf(id, input);
  const hidden: VoicePlace | null = activity.voice ? (activity.voiceKind === 'dm' ? { room: 'dm' } : activity.voiceKind === 'group' ? { room: 'group', name: null } : { room: 'call' }) : null;
  const games = (Array.isArray(activity.games) ? activity.games : []).map((game) => gameInfo.safeParse(game)).filter((parsed) => parsed.success).map((parsed) => parsed.data as GameInfo);
  const custom = activity.custom && typeof activity.custom === 'object' ? (activity.custom as { text?: unknown; emoji?: unknown }) : null;
  return {
    activities: activitiesOf({ voice: found?.place ?? hidden, stream: found?.user.sharing === true, cam: found?.user.cam === true, games }),
    custom: custom && typeof custom.text === 'string' ? { text: custom.text, emoji: typeof custom.emoji === 'string' ? custom.emoji : null } : null,
  };
}
