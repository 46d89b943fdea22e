// A channel filled with talk for the feed's tests and benchmarks: several authors in bursts, replies,
// reactions, file attachments and pins. The same arguments give the same
// channel.
import { seedLivedIn, LIVED_IN_PEOPLE } from './livedIn.js';
import { threadStoreOf } from './threadStore.js';
import { feedStoreOf } from './feedStore.js';

export const SEED_MAX = 20_000;

const LINES = [
  'Кто сегодня вечером?',
  'Я буду после восьми.',
  'Давайте в девять, успею поужинать.',
  'Договорились.',
  'Посмотрите, что получилось — по-моему, неплохо для первого раза.',
  'А кто возьмёт карту? В прошлый раз мы заблудились на втором повороте и потеряли полчаса.',
  'ок',
  'Согласен с предыдущим сообщением, но добавлю: нужно заранее проверить погоду.\nИ ещё — взять воды побольше.',
  'Ссылку скину позже.',
  'Ха, отлично!',
  'Завтра не получится, давайте в субботу.',
  'Кто-нибудь знает, где купить хорошие ботинки для похода? Старые совсем развалились после осени.',
];
const EMOJI = ['👍', '🎉', '😂', '❤️', '👌'];

/** A small deterministic generator, so the same seed gives the same talk. */
function generator(seed) {
  let value = seed >>> 0 || 1;
  return () => {
    value ^= value << 13;
    value ^= value >>> 17;
    value ^= value << 5;
    return (value >>> 0) / 4_294_967_296;
  };
}

/**
 * Replaces the channel's messages with `count` new ones, the newest about a minute ago; `pinned`
 * holds the indexes of those to pin, and `crowd` puts a 👍 of that many people on the last one.
 */
export function seedChannel(state, { channelId, count, pinned = [], seed = 1, crowd = 0 }) {
  seedLivedIn(state);
  const random = generator(seed);
  const authors = ['76561198000000001', ...LIVED_IN_PEOPLE.map((person) => person.steamId64)];
  const reactions = threadStoreOf(state).reactions;
  const steps = Array.from({ length: count }, () => (random() < 0.7 ? 20_000 + Math.floor(random() * 40_000) : 400_000));
  const list = [];
  let author = authors[1];
  let at = Date.now() - 60_000 - steps.reduce((sum, step) => sum + step, 0);
  for (let index = 0; index < count; index += 1) {
    if (random() < 0.45) author = authors[Math.floor(random() * authors.length)];
    at += steps[index];
    const id = String(at * 1000 + (index % 1000)).padStart(17, '0');
    const message = { id, channelId, authorId: author, authorName: state.accounts.get(author)?.name ?? 'Участник', content: LINES[Math.floor(random() * LINES.length)], createdAt: new Date(at).toISOString() };
    if (index > 3 && index % 7 === 3) {
      const target = list[index - 1 - Math.floor(random() * 3)];
      message.replyTo = { id: target.id, authorId: target.authorId, authorName: target.authorName, content: target.content };
    }
    if (index % 11 === 5) message.attachments = [{ url: `/uploads/seed/${id}.txt`, thumbUrl: `/uploads/seed/${id}.txt`, width: 1, height: 1, kind: 'file', name: `заметки-${index}.txt`, bytes: 1200 + index }];
    if (index % 5 === 2) {
      const byEmoji = new Map();
      const people = 1 + Math.floor(random() * 3);
      byEmoji.set(EMOJI[index % EMOJI.length], new Set(authors.slice(1, 1 + people)));
      reactions.set(id, { rev: 1, byEmoji });
    }
    list.push(message);
  }
  if (crowd > 0 && list.length > 0) {
    const people = Array.from({ length: crowd }, (_, index) => `7656119900${String(index).padStart(7, '0')}`);
    reactions.set(list[list.length - 1].id, { rev: 1, byEmoji: new Map([['👍', new Set(people)]]) });
  }
  state.chat.channels.set(channelId, list);
  const feed = feedStoreOf(state);
  feed.pins.set(channelId, pinned.filter((index) => list[index]).map((index) => list[index].id));
  return list;
}
