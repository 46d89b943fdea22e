// "/__stand/seed-people": large cases of people for the members pane and home. A server of many
// members (the caller Alice an admin beside Boris, a stranger its owner) and many direct
// conversations of Alice, each with a last message an hour older than the one before; friends and
// requests on request.
import { readJson, send } from '../http.js';
import { putFirstStepsAway } from '../firstSteps.js';
import { circleOf } from './friends.js';

const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
export const BIG_GUILD = '920000000000000001';
const MEMBERS_MAX = 20_000;
const CONVERSATIONS_MAX = 500;
const FIRST = ['Аня', 'Борис', 'Вика', 'Гоша', 'Даша', 'Егор', 'Жанна', 'Зоя', 'Игорь', 'Катя', 'Лёва', 'Маша', 'Нина', 'Олег', 'Паша', 'Рита', 'Саша', 'Тоня', 'Ульяна', 'Федя'];

export const seededPerson = (index) => `76561199${String(index).padStart(9, '0')}`;
const nameOf = (index) => `${FIRST[index % FIRST.length]} ${String(index).padStart(4, '0')}`;

const count = (value, fallback, max) => (value === undefined ? fallback : Number.isInteger(value) && value >= 0 && value <= max ? value : null);

function seedGuild(state, members) {
  const ids = [ALICE, BORIS];
  for (let index = 1; index <= members; index += 1) {
    const id = seededPerson(index);
    if (!state.accounts.has(id)) state.accounts.set(id, { steamId64: id, username: `p${index}`, name: nameOf(index), passwordHash: null, verified: true });
    ids.push(id);
  }
  const channel = (id, name, position) => ({ id, guildId: BIG_GUILD, categoryId: null, type: 'text', name, position, topic: null });
  state.guilds.set(BIG_GUILD, {
    id: BIG_GUILD,
    name: 'Большой сервер',
    ownerId: ids[2] ?? ALICE,
    admins: new Set([ALICE, BORIS]),
    // Every third person is online.
    onlineIds: new Set(ids.filter((_, at) => at % 3 === 0)),
    members: new Set(ids),
    online: Math.ceil(ids.length / 3),
    categories: [],
    channels: [channel('921000000000000001', 'генерал', 0), channel('921000000000000002', 'агент', 1), channel('921000000000000003', 'флуд', 2)],
  });
  // Alice helps run a server long past its first steps.
  putFirstStepsAway(state.accounts.get(ALICE), BIG_GUILD);
}

/** Friends of Alice among new people, every other one online, then people who asked her. */
function seedFriends(state, friends, incoming) {
  const alice = circleOf(state, ALICE);
  for (let index = 1; index <= friends + incoming; index += 1) {
    const id = seededPerson(200_000 + index);
    if (!state.accounts.has(id)) state.accounts.set(id, { steamId64: id, username: `f${index}`, name: nameOf(index), passwordHash: null, verified: true, online: index % 2 === 1 });
    const theirs = circleOf(state, id);
    if (index <= friends) {
      alice.friends.add(id);
      theirs.friends.add(ALICE);
    } else {
      alice.incoming.add(id);
      theirs.outgoing.add(ALICE);
    }
  }
}

function seedConversations(state, conversations) {
  const now = Date.now();
  for (let index = 1; index <= conversations; index += 1) {
    const other = seededPerson(100_000 + index);
    if (!state.accounts.has(other)) state.accounts.set(other, { steamId64: other, username: `d${index}`, name: nameOf(index), passwordHash: null, verified: true });
    const id = `dm${String(index).padStart(17, '0')}`;
    state.conversations.set(id, new Set([ALICE, other]));
    const at = new Date(now - index * 3_600_000).toISOString();
    state.chat.channels.set(id, [{ id: String(now * 1000 - index).padStart(17, '0'), channelId: id, authorId: other, authorName: nameOf(index), content: `Сообщение номер ${index}`, createdAt: at }]);
  }
}

export const peopleSeedRoutes = {
  'POST /__stand/seed-people': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const members = count(body.members, 0, MEMBERS_MAX);
    const conversations = count(body.conversations, 0, CONVERSATIONS_MAX);
    const friends = count(body.friends, 0, CONVERSATIONS_MAX);
    const incoming = count(body.incoming, 0, CONVERSATIONS_MAX);
    if (members === null || conversations === null || friends === null || incoming === null) return send(res, 400, { error: 'bad-request' });
    seedFriends(state, friends, incoming);
    if (members > 0) seedGuild(state, members);
    seedConversations(state, conversations);
    return send(res, 200, { guildId: members > 0 ? BIG_GUILD : null, conversations });
  },
};
