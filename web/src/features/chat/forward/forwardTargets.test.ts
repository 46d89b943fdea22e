import { describe, expect, it } from 'vitest';
import { forwardOptions, readForwardTargets, type OptionsInput } from './forwardTargets';

const targets = readForwardTargets({
  channels: [
    { id: 'c-src', guildId: 'g1', name: 'общий', nsfw: true },
    { id: 'c-adult', guildId: 'g1', name: 'взрослое', nsfw: true },
    { id: 'c-news', guildId: 'g1', name: 'новости' },
    { id: 'c-far', guildId: 'g2', name: 'далеко' },
    { id: 'c-far-adult', guildId: 'g2', name: 'далеко-18', nsfw: true, voice: true },
  ],
  guilds: [
    { id: 'g1', name: 'Клуб' },
    { id: 'g2', name: 'Кино' },
  ],
});

const input = (extra: Partial<OptionsInput>): OptionsInput => ({
  sourceChannelId: 'c-src',
  sourceNsfw: false,
  currentGuildId: 'g1',
  conversations: [
    { id: 'dm-old', type: 'dm', label: 'Вера', memberCount: 2, handle: 'vera', otherId: 'u-vera', avatar: null, freshness: '2026-01-01T00:00:00Z' },
    { id: 'grp', type: 'group', label: 'Поход', memberCount: 3, handle: '', otherId: null, avatar: '/uploads/g.webp', freshness: '2026-02-01T00:00:00Z' },
  ],
  friends: [
    { id: 'u-vera', name: 'Вера', handle: '@vera', avatar: null },
    { id: 'u-gleb', name: 'Глеб', handle: '@gleb', avatar: null },
    { id: 'u-gleb', name: 'Глеб', handle: '@gleb', avatar: null },
  ],
  targets,
  ...extra,
});

describe('forward targets', () => {
  it('conversations by freshness, this server, friends without one (each once), other servers; never the source', () => {
    expect(forwardOptions(input({})).map((option) => option.key)).toEqual(['group-grp', 'dm-dm-old', 'channel-c-adult', 'channel-c-news', 'person-u-gleb', 'channel-c-far', 'channel-c-far-adult']);
    expect(forwardOptions(input({})).find((option) => option.key === 'group-grp')).toMatchObject({ sub: '3 участника', face: { seed: 'grp', src: '/uploads/g.webp' } });
  });

  it('a profile goes to conversations and channels, never to a friend without a conversation', () => {
    expect(forwardOptions(input({ sourceChannelId: '', profile: true })).map((option) => option.key)).toEqual([
      'group-grp',
      'dm-dm-old',
      'channel-c-src',
      'channel-c-adult',
      'channel-c-news',
      'channel-c-far',
      'channel-c-far-adult',
    ]);
  });

  it('from an 18+ channel only 18+ channels are offered, this server first', () => {
    const offered = forwardOptions(input({ sourceNsfw: true }));
    expect(offered.map((option) => option.key)).toEqual(['channel-c-adult', 'channel-c-far-adult']);
    expect(offered[1].spoken).toBe('Чат голосового канала далеко-18, сервер Кино');
  });

  it('an answer with repeated ids or a bad channel is not read', () => {
    expect(readForwardTargets({ channels: [{ id: 'a', guildId: 'g', name: 'x' }, { id: 'a', guildId: 'g', name: 'y' }] })).toBeNull();
    expect(readForwardTargets({ channels: [{ id: '', guildId: 'g', name: 'x' }] })).toBeNull();
  });
});
