// The home page's list of what friends are doing: who sits in which voice room (friends of one
// room together), then who plays what (friends of one game together).
import { gameInfo, однаИЖеИгра, type GameInfo } from '../shared/games';

export interface Person {
  steamId64: string;
  name: string;
  avatar?: string | null;
}

export interface VoiceActivity {
  kind: 'voice';
  друзья: Person[];
  others: Person[];
  total: number;
  channelId: string | null;
  channelName: string | null;
  guildId: string | null;
  guildName: string | null;
  dm: boolean;
  group: string | null;
  withMe: boolean;
  room?: string;
}

export interface GameActivity {
  kind: 'game';
  game: GameInfo;
  friend: Person;
  вместе: Person[];
}

export interface FriendsActivityInput {
  friends: readonly Person[];
  presence: Record<string, boolean>;
  activity: Record<string, Record<string, unknown>>;
  voiceStates: Record<string, readonly { id: string; name: string; avatar?: string | null }[]>;
  voiceNames: Record<string, string>;
  channelGuild: Record<string, string>;
  guildNames: Record<string, string>;
  dmIds: ReadonlySet<string>;
  groupNames: Record<string, string | null>;
  ownId: string | null;
}

const byName = (a: Person, b: Person) => a.name.localeCompare(b.name, 'ru');

function gameOf(activity: Record<string, unknown> | undefined): GameInfo | null {
  const first = Array.isArray(activity?.games) ? activity.games[0] : activity?.game;
  const parsed = gameInfo.safeParse(first);
  return parsed.success ? parsed.data : null;
}

export function friendsActivity(input: FriendsActivityInput): (VoiceActivity | GameActivity)[] {
  const online = input.friends.filter((friend) => input.presence[friend.steamId64] === true);
  const friendIds = new Set(input.friends.map((friend) => friend.steamId64));
  const rooms = new Map<string, VoiceActivity>();
  const voice: VoiceActivity[] = [];
  const channelOf = (id: string) => Object.entries(input.voiceStates).find(([, people]) => people.some((person) => person.id === id))?.[0] ?? null;

  for (const friend of online) {
    const channelId = channelOf(friend.steamId64);
    if (channelId === null) {
      const activity = input.activity[friend.steamId64];
      if (activity?.voice) voice.push({ kind: 'voice', друзья: [friend], others: [], total: 1, channelId: null, channelName: null, guildId: null, guildName: null, dm: false, group: null, withMe: false, room: typeof activity.voiceKind === 'string' ? activity.voiceKind : 'channel' });
      continue;
    }
    const people = input.voiceStates[channelId] ?? [];
    const dm = input.dmIds.has(channelId);
    const group = dm ? (input.groupNames[channelId] ?? null) : null;
    const withMe = input.ownId !== null && people.some((person) => person.id === input.ownId);
    if (dm && !group) {
      voice.push({ kind: 'voice', друзья: [friend], others: [], total: people.length, channelId, channelName: null, guildId: null, guildName: null, dm: true, group: null, withMe });
      continue;
    }
    const known = rooms.get(channelId);
    if (known) {
      known.друзья.push(friend);
      continue;
    }
    const guildId = input.channelGuild[channelId] ?? null;
    const room: VoiceActivity = {
      kind: 'voice',
      друзья: [friend],
      others: people.filter((person) => !friendIds.has(person.id) && person.id !== input.ownId).map((person) => ({ steamId64: person.id, name: person.name, avatar: person.avatar ?? null })),
      total: people.length,
      channelId,
      channelName: input.voiceNames[channelId] ?? null,
      guildId,
      guildName: guildId ? (input.guildNames[guildId] ?? null) : null,
      dm,
      group,
      withMe,
    };
    rooms.set(channelId, room);
    voice.push(room);
  }
  for (const entry of voice) entry.друзья.sort(byName);
  voice.sort((a, b) => byName(a.друзья[0], b.друзья[0]));

  const games: GameActivity[] = [];
  for (const friend of [...online].sort(byName)) {
    const game = gameOf(input.activity[friend.steamId64]);
    if (!game) continue;
    const same = games.find((entry) => entry.game.appId === game.appId || однаИЖеИгра(entry.game, game));
    if (same) same.вместе.push(friend);
    else games.push({ kind: 'game', game, friend, вместе: [] });
  }
  return [...voice, ...games];
}
