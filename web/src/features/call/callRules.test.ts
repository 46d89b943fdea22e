import { describe, expect, it } from 'vitest';
import { сравнитьИмена } from '../../shared/text';
import { chooseSpeaker } from './activeSpeaker';
import { bestColumnCount, cameraColumnsFor, cameraLayerFor, fitCallGrid, fitMobileGrid, nextStageSize, orderCallTiles, stageAvatarSize, tileAvatarSize } from './callGrid';
import { costText, parseQuality, qualityId, smallScreenNote } from './shareQuality';

describe('call grid', () => {
  it.each([
    // Three tiles on the default stage: 367, 550 and 367 px wide for 1, 2 and 3 columns.
    [3, 1100, 620, 2],
    [1, 1100, 620, 1],
    [4, 1100, 620, 2],
    [6, 1100, 620, 3],
    [25, 1100, 620, 5],
    // Tall and narrow: the fewest columns within 98 % of the best width.
    [4, 400, 1400, 1],
    [2, 600, 601, 1],
  ])('%i tiles on %i × %i take %i columns', (tiles, width, height, columns) => {
    expect(bestColumnCount(tiles, width, height)).toBe(columns);
  });

  it.each([
    [3, 1100, 620, { columns: 2, rows: 2, tileWidth: 544 }],
    [0, 1100, 620, { columns: 1, rows: 1, tileWidth: 1100 }],
    [40, 300, 200, { columns: 6, rows: 7, tileWidth: 120 }],
  ])('%i tiles on %i × %i fit as %j', (tiles, width, height, fit) => {
    expect(fitCallGrid(tiles, width, height)).toEqual(fit);
  });

  it('ignores a growth under 8 px both ways, never a shrink', () => {
    const kept = { width: 1000, height: 600 };
    expect(nextStageSize(kept, { width: 1007, height: 604 })).toBe(kept);
    expect(nextStageSize(kept, { width: 1008, height: 600 })).toEqual({ width: 1008, height: 600 });
    expect(nextStageSize(kept, { width: 999, height: 600 })).toEqual({ width: 999, height: 600 });
  });

  it.each([
    [1, 1100, 1], [2, 700, 1], [2, 720, 2], [4, 1100, 2], [9, 1100, 3], [16, 1100, 4], [17, 1100, 5],
  ])('%i cameras at %i px: %i columns', (cameras, width, columns) => {
    expect(cameraColumnsFor(cameras, width)).toBe(columns);
  });

  it.each([
    [360, 1, false, 0], [361, 1, false, 1], [150, 0, false, 0], [400, 2, false, 2], [400, 2, true, 1], [720, 1, false, 1],
  ])('a %i px tile at ratio %d (mobile %s) asks layer %i', (width, ratio, mobile, layer) => {
    expect(cameraLayerFor(width, ratio, mobile)).toBe(layer);
  });

  it.each([
    [{ strip: true, expanded: true, tileWidth: 500, tiles: 2, mobile: false, dense: false }, 42],
    [{ strip: false, expanded: true, tileWidth: 542, tiles: 3, mobile: false, dense: false }, 104],
    [{ strip: false, expanded: false, tileWidth: 152, tiles: 6, mobile: false, dense: true }, 42],
    [{ strip: false, expanded: false, tileWidth: 20, tiles: 1, mobile: true, dense: false }, 24],
  ])('stage avatar %j is %i px', (basis, size) => {
    expect(stageAvatarSize(basis)).toBe(size);
  });

  it('sizes mobile avatars within 24..96 px', () => {
    expect(tileAvatarSize(300, 1, 0)).toBe(96);
    expect(tileAvatarSize(100, 1.15, 60)).toBe(26);
    expect(tileAvatarSize(40, 1, 30)).toBe(24);
  });

  it.each([
    ['landscape, two tiles side by side', 2, 800, 400, { columns: 2, tileWidth: 398, tileHeight: 400 }],
    ['portrait, three tiles in one column', 3, 360, 640, { columns: 1, tileWidth: 360, tileHeight: 210 }],
    ['portrait, eight tiles in two columns', 8, 360, 700, { columns: 2, tileWidth: 178, tileHeight: 172 }],
    ['portrait, twelve tiles in three columns', 12, 360, 500, { columns: 3, tileWidth: 117, tileHeight: 122 }],
  ])('mobile grid: %s', (_name, tiles, width, height, fit) => {
    expect(fitMobileGrid(tiles, width, height, 4, 0)).toMatchObject(fit);
  });
});

describe('tile order', () => {
  const person = (id: string, name: string, extra: { camOn?: boolean; sharing?: boolean } = {}) => ({ id, name, camOn: false, sharing: false, ...extra });
  it('puts cameras, sharers, recent speakers, then the rest by name and id', () => {
    const people = [person('5', 'Яна'), person('4', 'Борис'), person('3', 'Вера', { sharing: true }), person('2', 'Ян', { camOn: true }), person('1', 'Анна'), person('0', 'Анна')];
    const heard = new Map([['5', 100], ['4', 200]]);
    expect(orderCallTiles(people, heard, сравнитьИмена).map((p) => p.id)).toEqual(['2', '3', '4', '5', '0', '1']);
  });
});

describe('active speaker', () => {
  it.each<[string, string | null, string[], [string, number][], number, string | null]>([
    ['nobody to show', 'a', [], [['a', 900]], 1000, null],
    ['a first speaker takes the tile', null, ['a', 'b'], [['b', 900]], 1000, 'b'],
    ['nobody heard yet shows the first', null, ['a', 'b'], [], 1000, 'a'],
    ['a pause under 1.5 s keeps the tile', 'a', ['a', 'b'], [['a', 1000], ['b', 2400]], 2499, 'a'],
    ['a pause of 1.5 s hands it over', 'a', ['a', 'b'], [['a', 1000], ['b', 2400]], 2500, 'b'],
    ['a stale challenger does not take over', 'a', ['a', 'b'], [['a', 100], ['b', 900]], 2500, 'a'],
    ['a speaker who left is replaced', 'c', ['a', 'b'], [['a', 100]], 2500, 'a'],
  ])('%s', (_name, current, candidates, heard, now, expected) => {
    expect(chooseSpeaker(current, candidates, new Map(heard), now)).toBe(expected);
  });
});

describe('share quality', () => {
  it.each([
    ['1440p60', { resolution: '1440p', fps: 60, text: false }],
    ['text', { resolution: '1080p', fps: 30, text: true }],
    ['4k120', { resolution: '1080p', fps: 30, text: false }],
    [null, { resolution: '1080p', fps: 30, text: false }],
    [42, { resolution: '1080p', fps: 30, text: false }],
    ['1440p60 ', { resolution: '1080p', fps: 30, text: false }],
  ])('reads %j as %j', (value, choice) => {
    expect(parseQuality(value)).toEqual(choice);
  });

  it('names the choice and its cost with a decimal comma', () => {
    expect(qualityId(parseQuality('720p30'))).toBe('720p30');
    expect(costText('720p30')).toBe('до 2,5 Мбит/с');
    expect(costText('text')).toBe('до 4 Мбит/с');
  });

  it.each([
    [{ resolution: '1440p', fps: 30, text: false } as const, 1080, 1, 'Ваш экран — 1080p: покажем в родных 1080p, а полоса 1440p уйдёт в чёткость.'],
    [{ resolution: '1440p', fps: 30, text: false } as const, 720, 2, null],
    [{ resolution: '1080p', fps: 30, text: false } as const, 1073, 1, null],
    [{ resolution: '1440p', fps: 30, text: true } as const, 720, 1, null],
  ])('screen note for %j on a %i px screen at ratio %i', (choice, height, ratio, note) => {
    expect(smallScreenNote(choice, height, ratio)).toBe(note);
  });
});
