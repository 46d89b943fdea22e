// A lived-in account for `make run` and the frame's browser tests: a few servers with channels and
// talk, a few people, direct messages, a thread and a service notice. Alice belongs to all of it but
// the two servers listed in the directory;
// the data is laid over the stand's state, never in place of the accounts tests sign in with.
import { seedBoardGameBots } from './boardGameBots.js';
import { botPlatformOf } from './botPlatform.js';
import { directConversationId } from './routes/directs.js';
import { putFirstStepsAway } from './firstSteps.js';
import { threadStoreOf } from './threadStore.js';

const ALICE = '76561198000000001';
const BORIS = '76561198000000002';

export const LIVED_IN_PEOPLE = [
  { steamId64: BORIS, status: 'online' },
  { steamId64: '76561198000000003', username: 'vera', name: 'Вера Лунная', status: 'online' },
  { steamId64: '76561198000000004', username: 'gleb', name: 'Глеб', status: 'idle' },
  { steamId64: '76561198000000005', username: 'dina', name: 'Дина Сокол', status: 'dnd' },
  { steamId64: '76561198000000006', username: 'egor', name: 'Егор Пешков', status: 'offline' },
  { steamId64: '76561198000000007', username: 'zhenya', name: 'Женя', status: 'online' },
];

/** What some of them wear beside their names: badges, a server's tag, a frame, a name style. */
export const LIVED_IN_LOOKS = {
  [BORIS]: { guildTag: { guildId: '910000000000000001', identityVersion: 1, revision: 1, config: { text: 'СЕВ', icon: 'snowflake', color: '#3d8bd4' } } },
  '76561198000000003': { badge: 'разработчик,подтверждён', nameStyle: 'заря' },
  '76561198000000005': { frame: 'листопад', badge: 'подписчик' },
};

const channel = (guildId, id, name, position, extra = {}) => ({ id, guildId, categoryId: null, type: 'text', name, position, topic: null, ...extra });

export const LIVED_IN_GUILDS = [
  {
    id: '910000000000000001',
    name: 'Северный клуб',
    ownerId: ALICE,
    members: [ALICE, BORIS, '76561198000000003', '76561198000000004', '76561198000000005', '76561198000000006'],
    categories: [
      { id: '911000000000000001', guildId: '910000000000000001', name: 'Общее', position: 0 },
      { id: '911000000000000002', guildId: '910000000000000001', name: 'Голос', position: 1 },
    ],
    channels: [
      channel('910000000000000001', '912000000000000001', 'общий', 0, { categoryId: '911000000000000001', topic: 'Обо всём понемногу' }),
      channel('910000000000000001', '912000000000000002', 'новости', 1, { categoryId: '911000000000000001' }),
      channel('910000000000000001', '912000000000000003', 'фото', 2, { categoryId: '911000000000000001' }),
      channel('910000000000000001', '912000000000000004', 'Гостиная', 3, { categoryId: '911000000000000002', type: 'voice' }),
    ],
  },
  {
    id: '910000000000000002',
    name: 'Кино по пятницам',
    ownerId: BORIS,
    badge: 'партнёр',
    members: [ALICE, BORIS, '76561198000000007', '76561198000000003'],
    categories: [],
    channels: [
      channel('910000000000000002', '912000000000000011', 'обсуждение', 0),
      channel('910000000000000002', '912000000000000012', 'что-смотрим', 1),
    ],
  },
  {
    id: '910000000000000003',
    name: 'Настолки',
    ownerId: '76561198000000005',
    members: [ALICE, '76561198000000005', '76561198000000006'],
    categories: [],
    channels: [channel('910000000000000003', '912000000000000021', 'партии', 0)],
  },
];

const listedProfile = (description, traits, bannerColor) => ({ description, traits, bannerColor, banner: null, animatedBanner: null, inviteSplash: null, private: false, revision: 1, pictures: new Map() });

/** Servers Alice is not in that show in the directory, one of them with rules and a question to answer. */
export const LIVED_IN_LISTED = [
  {
    id: '910000000000000004',
    name: 'Шахматный клуб',
    ownerId: '76561198000000003',
    members: ['76561198000000003', '76561198000000004', '76561198000000007'],
    categories: [],
    roles: [{ id: '914000000000000001', guildId: '910000000000000004', name: 'Блиц', color: '#d9a441', position: 1, permissions: 0 }],
    channels: [channel('910000000000000004', '912000000000000031', 'партии', 0), channel('910000000000000004', '912000000000000032', 'задачи', 1)],
    joinSettings: {
      mode: 'invite',
      discoverable: true,
      rules: ['Уважайте соперника', 'Без подсказок во время партии'],
      onboarding: [{ id: 'pace', prompt: 'Как вы любите играть?', multi: false, required: true, options: [{ id: 'blitz', label: 'Блиц', roleIds: ['914000000000000001'] }, { id: 'classic', label: 'Классика', roleIds: [] }] }],
    },
    publicProfile: listedProfile('Играем по вечерам, разбираем партии и решаем задачи.', ['шахматы', 'турниры', 'задачи'], '#3d6b4f'),
  },
  {
    id: '910000000000000005',
    name: 'Походы выходного дня',
    ownerId: '76561198000000005',
    members: ['76561198000000005', '76561198000000006'],
    categories: [],
    channels: [channel('910000000000000005', '912000000000000041', 'маршруты', 0)],
    joinSettings: { mode: 'invite', discoverable: true, rules: [], onboarding: [] },
    publicProfile: listedProfile('Маршруты на день и на выходные, попутчики и снаряжение.', ['походы', 'природа'], '#5a7fb5'),
  },
];

export const LIVED_IN_THREADS = [
  { id: '913000000000000001', parentId: '912000000000000001', name: 'Поход в субботу' },
  { id: '913000000000000002', parentId: '912000000000000001', name: 'Кино в четверг' },
];
export const LIVED_IN_NOTICES = [
  { id: 'n-welcome', kind: 'announce', level: 'info', title: 'Добро пожаловать', body: 'Серверы, каналы и личные сообщения — слева. Настройки — внизу, у вашего имени.', personal: false, createdAt: '2026-12-01T09:00:00.000Z' },
];

const TALK = [
  ['912000000000000001', '76561198000000003', 'Всем привет! Кто сегодня вечером?'],
  ['912000000000000001', BORIS, 'Я буду после восьми.'],
  ['912000000000000001', '76561198000000004', 'Давайте в девять, успею поужинать.'],
  ['912000000000000001', ALICE, 'Договорились, в девять.'],
  ['912000000000000002', BORIS, 'Обновили правила сервера — загляните.'],
  ['912000000000000011', '76561198000000007', 'В пятницу смотрим «Сталкера»?'],
  [LIVED_IN_THREADS[0].id, '76561198000000003', 'Берём палатки или едем на день?'],
];

const BOT_ID = 'b000000000000000pogodnik0';
const WEATHER_APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const WEATHER_INSTALL = { applicationId: WEATHER_APP, serviceId: BOT_ID, installationId: '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22', name: 'Погодник', description: 'Прогноз погоды для прогулок', icon: null, installationVersion: 1, tokenVersion: 1 };
const KINO_CODE = 'kino-po-pyatnicam';

/** Messages that carry more than text: an invite, a link preview, a forward and a bot's answer. */
function richTalk(state, at) {
  const general = '912000000000000001';
  const source = state.chat.channels.get('912000000000000011')?.[0];
  const id = (offset) => String((at + offset) * 1000 + 900 + offset).padStart(17, '0');
  const when = (offset) => new Date(at + offset).toISOString();
  return [
    {
      id: id(1), channelId: general, authorId: '76561198000000007', authorName: 'Женя', createdAt: when(1),
      content: `Заходите к нам на киновечера: https://quoval.example/invite/${KINO_CODE}`,
      invite: { channelId: null, channelName: null, guildId: LIVED_IN_GUILDS[1].id, guildName: LIVED_IN_GUILDS[1].name, guildIcon: null, guildBadge: LIVED_IN_GUILDS[1].badge, code: KINO_CODE, memberCount: LIVED_IN_GUILDS[1].members.length, online: 3, guildCreatedAt: '2024-03-10T18:00:00.000Z' },
    },
    {
      id: id(2), channelId: general, authorId: '76561198000000005', authorName: 'Дина Сокол', createdAt: when(2),
      content: 'Нашла маршрут на субботу: https://example.com/marshrut-u-reki',
      preview: { url: 'https://example.com/marshrut-u-reki', title: 'Маршрут выходного дня у реки', description: 'Двадцать километров вдоль берега, с привалом у старой мельницы и обратной дорогой через лес.', siteName: 'Тропы рядом' },
    },
    ...(source
      ? [{
          id: id(3), channelId: general, authorId: ALICE, authorName: state.accounts.get(ALICE)?.name ?? 'Алиса', createdAt: when(3),
          content: source.content, forwardedFrom: source.authorName, forwardedSource: { messageId: source.id, channelId: source.channelId, at: source.createdAt },
        }]
      : []),
    {
      id: id(4), channelId: general, authorId: BOT_ID, authorName: 'Погодник', createdAt: when(4),
      content: 'Прогноз на субботу:',
      bot: {
        app: WEATHER_APP, ref: '8e2f1c44-7a1b-4f6e-b0d2-6c1e9f7a2b33', name: 'Погодник',
        via: { userId: '76561198000000004', name: 'Глеб', command: 'погода' },
        cards: [{ title: 'Суббота, у реки', description: 'Ясно, к вечеру облака.', color: '#f0a45c', fields: [{ name: 'Днём', value: '+4 °C' }, { name: 'Ветер', value: '3 м/с' }] }],
        components: [{ type: 'button', id: 'refresh', label: 'Обновить', style: 'primary', disabled: false }, { type: 'button', id: 'week', label: 'На неделю', style: 'secondary', disabled: false }],
      },
    },
  ];
}

/** Lays the lived-in account over the state; running it twice changes nothing more. */
export function seedLivedIn(state) {
  const presence = new Map();
  for (const { status, ...person } of LIVED_IN_PEOPLE) {
    presence.set(person.steamId64, status);
    if (!state.accounts.has(person.steamId64)) state.accounts.set(person.steamId64, { ...person, email: `${person.username}@example.test`, passwordHash: null, verified: true });
  }
  // Alice may use bots; the weather bot listens in the first server.
  Object.assign(state.accounts.get(ALICE) ?? {}, { bots: true });
  // She set up her own server long ago.
  putFirstStepsAway(state.accounts.get(ALICE), LIVED_IN_GUILDS[0].id);
  // She added it a month ago; a copy each seed, so that a change to it ends with the next one.
  botPlatformOf(state).installs.set(LIVED_IN_GUILDS[0].id, [{ ...WEATHER_INSTALL, installedBy: ALICE, installedAt: new Date(Date.now() - 30 * 86_400_000).toISOString() }]);
  seedBoardGameBots(state);
  for (const [steamId64, look] of Object.entries(LIVED_IN_LOOKS)) Object.assign(state.accounts.get(steamId64) ?? {}, look);
  // A copy of its own each time, so that changes to channels and categories end with the next seed.
  for (const guild of structuredClone([...LIVED_IN_GUILDS, ...LIVED_IN_LISTED])) state.guilds.set(guild.id, { ...guild, online: guild.members.length, members: new Set(guild.members) });
  for (const other of [BORIS, '76561198000000003', '76561198000000005']) state.conversations.set(directConversationId(ALICE, other), new Set([ALICE, other]));
  const base = Date.now() - TALK.length * 60_000;
  TALK.forEach(([channelId, authorId, content], index) => {
    const list = state.chat.channels.get(channelId) ?? [];
    if (list.some((message) => message.content === content)) return;
    const at = base + index * 60_000;
    list.push({ id: String(at * 1000 + index).padStart(17, '0'), channelId, authorId, authorName: state.accounts.get(authorId)?.name ?? authorId, content, createdAt: new Date(at).toISOString() });
    state.chat.channels.set(channelId, list);
  });
  if (!state.invites.has(KINO_CODE)) state.invites.set(KINO_CODE, { guildId: LIVED_IN_GUILDS[1].id });
  const general = state.chat.channels.get('912000000000000001') ?? [];
  for (const message of richTalk(state, base + TALK.length * 60_000)) {
    if (!general.some((item) => item.id === message.id || (item.authorId === message.authorId && item.content === message.content))) general.push(message);
  }
  state.chat.channels.set('912000000000000001', general);
  const threads = threadStoreOf(state);
  for (const seeded of LIVED_IN_THREADS) {
    if (threads.threads.has(seeded.id)) continue;
    const now = new Date().toISOString();
    threads.threads.set(seeded.id, {
      ...seeded,
      guildId: LIVED_IN_GUILDS[0].id,
      messageCount: 1,
      lastMessageId: null,
      lastAuthorId: null,
      lastAuthorName: null,
      lastMessageAt: null,
      archived: false,
      locked: false,
      hasRootMessage: false,
      ownerId: '76561198000000003',
      kind: 'public',
      invitable: true,
      archivedAt: null,
      archiveAt: new Date(Date.now() + 86_400_000).toISOString(),
      archiveMinutes: 1440,
      slowmode: 0,
      totalSent: 1,
      memberCount: 1,
      pinned: false,
      appliedTags: [],
      createdAt: now,
    });
    const author = '76561198000000003';
    threads.members.set(seeded.id, new Map([[author, { threadId: seeded.id, userId: author, joinedAt: now, addedBy: null }]]));
  }
  state.notices = LIVED_IN_NOTICES.map((notice) => ({ ...notice }));
  state.presenceOf = (steamId64) => presence.get(steamId64) ?? null;
}
