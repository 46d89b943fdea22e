// What a member row says the person is doing: the voice room they sit in (with sharing and camera),
// the games they play, and their own status text.
import { activitiesOf, type ActivityEntry } from '../../kit/activities';
import { gameInfo, type GameInfo } from '../../shared/games';

interface Inputs {
  activity: Record<string, unknown> | undefined;
  voiceStates: Record<string, readonly { id: string; sharing?: boolean; cam?: boolean }[]>;
  voiceNames: Record<string, string>;
}

export function memberActivity(id: string, { activity, voiceStates, voiceNames }: Inputs): { activities: ActivityEntry[]; custom: { text: string; emoji: string | null } | null } {
  const room = Object.entries(voiceStates).find(([, people]) => people.some((person) => person.id === id));
  const seat = room?.[1].find((person) => person.id === id);
  const listed = Array.isArray(activity?.games) ? activity.games : activity?.game !== undefined ? [activity.game] : [];
  const games = listed.flatMap((game): GameInfo[] => {
    const parsed = gameInfo.safeParse(game);
    return parsed.success ? [parsed.data] : [];
  });
  const activities = activitiesOf({
    voice: room ? { room: 'channel', name: voiceNames[room[0]] ?? null, channelId: room[0] } : null,
    stream: seat?.sharing === true,
    cam: seat?.cam === true,
    games,
  });
  const raw = activity?.custom as { text?: unknown; emoji?: unknown } | null | undefined;
  const text = typeof raw?.text === 'string' ? raw.text : '';
  const emoji = typeof raw?.emoji === 'string' && raw.emoji !== '' ? raw.emoji : null;
  return { activities, custom: text !== '' || emoji !== null ? { text, emoji } : null };
}
