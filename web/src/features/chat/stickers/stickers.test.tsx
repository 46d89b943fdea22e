import { render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { GuildSticker } from '../../../shared/wire/bots';
import { stickerRecord } from '../composer/expressionSends';
import { drawnSize, StickerArt, stickerLabel } from './StickerArt';
import { FROZEN_TITLE, firstPickable, stickerSections } from './stickerSections';

const sticker = (id: string, name: string, extra: Partial<GuildSticker> = {}): GuildSticker => ({
  id,
  guildId: 'g1',
  name,
  description: '',
  tags: '',
  emoji: '😀',
  url: `/uploads/${id.padEnd(32, '0')}.webp`,
  width: 160,
  height: 160,
  animated: false,
  createdBy: null,
  createdAt: '2026-01-01T00:00:00Z',
  frozen: false,
  ...extra,
});

describe('sticker art', () => {
  afterEach(() => document.documentElement.removeAttribute('data-меньше-движения'));

  it('fits the sticker into the square and names it', () => {
    expect(drawnSize(300, 150, 160)).toEqual({ width: 160, height: 80 });
    expect(drawnSize(0, 0, 80)).toEqual({ width: 1, height: 1 });
    expect(stickerLabel({ name: 'кот', url: '/uploads/a.webp' })).toBe('Стикер «кот»');
    expect(stickerLabel({ name: 'кот' })).toBe('Стикер удалён');
  });

  it('shows the still frame of an animated sticker when motion is reduced', () => {
    document.documentElement.setAttribute('data-меньше-движения', '');
    const { container } = render(<StickerArt sticker={sticker('a1', 'кот', { animated: true })} size={160} игра="видим" />);
    expect(container.querySelector('img')!.getAttribute('src')).toBe(`/uploads/${'a1'.padEnd(32, '0')}_t.webp`);
  });
});

describe('sticker picker sections', () => {
  const cat = sticker('s1', 'кот', { tags: 'мяу' });
  const dog = sticker('s2', 'пёс');
  const ice = sticker('s3', 'котлета', { frozen: true });
  const sources = { guild: { id: 'g1', name: 'Сервер', stickers: [cat, dog, ice] }, others: [], recent: ['s3', 's2', 'gone'] };

  it('offers only known non-frozen stickers under "Недавние" and the frozen ones last', () => {
    const sections = stickerSections(sources, '');
    expect(sections.map((section) => [section.title, section.stickers.map((item) => item.id)])).toEqual([
      ['Недавние', ['s2']],
      ['Сервер', ['s1', 's2']],
      [FROZEN_TITLE, ['s3']],
    ]);
  });

  it('Enter picks the first result that is not frozen, and nothing when only frozen ones match', () => {
    expect(firstPickable(stickerSections(sources, 'кот'))?.id).toBe('s1');
    expect(firstPickable(stickerSections(sources, 'котлета'))).toBeNull();
    expect(firstPickable(stickerSections(sources, 'мяу'))?.id).toBe('s1');
    expect(stickerSections(sources, 'нет такого')).toEqual([]);
  });

  it('a sticker goes out as its sendable record only', () => {
    expect(stickerRecord(cat)).toEqual({ id: 's1', guildId: 'g1', name: 'кот', description: '', url: cat.url, width: 160, height: 160, animated: false });
  });
});
