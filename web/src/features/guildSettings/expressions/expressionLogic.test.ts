import { describe, expect, it } from 'vitest';
import { mp3, opusOgg } from '../../../shared/audio/soundFixtures';
import { probeSound } from '../../../shared/audio/soundTools';
import { PERM } from '../../../shared/permissionBits';
import { soundEmojiSchema, soundUploadFieldsSchema } from '../../../shared/wire';
import { expressionRights, mayChange } from './expressionRights';
import { proposedEmojiName, proposedSoundName, proposedStickerName, typedEmojiName } from './expressionNames';
import { cutForUpload, moveEnd, moveStart, moveWhole, waveformPeaks } from './soundSelection';
import { takeStickerFiles } from './stickerBatch';

describe('names proposed from file names', () => {
  it.each([
    [proposedEmojiName, 'Party Parrot.gif', 'party_parrot'],
    [proposedEmojiName, 'ab.png', 'ab'],
    [proposedEmojiName, 'a.png', ''],
    [proposedEmojiName, 'Кот.png', '___'],
    [proposedEmojiName, `${'x'.repeat(40)}.png`, 'x'.repeat(32)],
    [proposedStickerName, 'cat_ninja-v2.png', 'cat ninja v2'],
    [proposedStickerName, 'a.b.c.webp', 'a b c'],
    [proposedStickerName, '_.png', ''],
    [proposedSoundName, 'big__gong--01.ogg', 'big gong 01'],
    [proposedSoundName, `${'ж'.repeat(40)}.mp3`, 'ж'.repeat(32)],
  ])('%o of %s is %s', (propose, file, name) => {
    expect(propose(file)).toBe(name);
  });

  it('keeps only what an emoji name may hold while typing', () => {
    expect(typedEmojiName('Party-Parrot!')).toBe('partyparrot');
  });
});

it.each([
  [{ unicode: 'A' }, false],
  [{ unicode: '🔔' }, true],
  [{ id: 'e1' }, true],
])('a sound emoji %o is valid: %s', (emoji, valid) => {
  expect(soundEmojiSchema.safeParse(emoji).success).toBe(valid);
});

describe('sticker files taken for drafts', () => {
  const files = (n: number, type = 'image/png') => Array.from({ length: n }, (_, i) => ({ name: `${i}.png`, type }));

  it('keeps 3 of 12 with 3 places and says so', () => {
    expect(takeStickerFiles(files(12), 3, 0)).toEqual({ files: files(3), note: 'Взяли 3 из 12: больше мест сейчас нет.' });
  });

  it.each([
    ['no free places', 0, 0, 'Места для стикеров кончились.'],
    ['drafts holding every place', 2, 2, 'Сначала добавьте уже выбранные.'],
  ])('takes nothing with %s', (_name, free, drafts, note) => {
    expect(takeStickerFiles(files(2), free, drafts)).toEqual({ files: [], note });
  });

  it('drops files that are not pictures and takes at most a batch of 10', () => {
    expect(takeStickerFiles([...files(1, 'text/html'), ...files(1)], 5, 0)).toEqual({ files: files(1), note: null });
    expect(takeStickerFiles(files(14), 60, 0).files).toHaveLength(10);
  });
});

describe('expression rights', () => {
  it.each([
    ['a creator on their own item', PERM.CREATE_EXPRESSIONS, 'me', true],
    ["a creator on another's item", PERM.CREATE_EXPRESSIONS, 'other', false],
    ['a creator on an item of no one', PERM.CREATE_EXPRESSIONS, null, false],
    ['a manager on any item', PERM.MANAGE_EXPRESSIONS, 'other', true],
    ['a member without rights on their own item', 0, 'me', false],
  ])('%s', (_name, mask, createdBy, allowed) => {
    expect(mayChange(expressionRights(mask), 'me', createdBy)).toBe(allowed);
  });
});

describe('the clip selection', () => {
  const LENGTH = 20_000;
  it.each([
    ['the start into a 200 ms clip moves the end', moveStart, 2900, { startMs: 2900, endMs: 3100 }],
    ['the start away past 5.2 s pulls the end along', moveStart, 0, { startMs: 0, endMs: 3000 }],
    ['the end past 5.2 s pulls the start', moveEnd, 9000, { startMs: 3800, endMs: 9000 }],
    ['the end under 200 ms pushes the start', moveEnd, 1100, { startMs: 900, endMs: 1100 }],
    ['the whole clip keeps its length inside the file', moveWhole, 19_000, { startMs: 18_000, endMs: 20_000 }],
  ])('%s', (_name, move, to, expected) => {
    expect(move({ startMs: 1000, endMs: 3000 }, to, LENGTH)).toEqual(expected);
  });

  it('never reaches 5201 or 199 ms by moving an edge', () => {
    expect(moveEnd({ startMs: 0, endMs: 5200 }, 5201, LENGTH)).toEqual({ startMs: 1, endMs: 5201 });
    expect(moveStart({ startMs: 100, endMs: 5300 }, 99, LENGTH)).toEqual({ startMs: 99, endMs: 5299 });
    expect(moveStart({ startMs: 0, endMs: 400 }, 201, LENGTH)).toEqual({ startMs: 201, endMs: 401 });
    expect(moveStart({ startMs: 0, endMs: 400 }, LENGTH, LENGTH)).toEqual({ startMs: LENGTH - 200, endMs: LENGTH });
  });

  it('draws each column from every fourth sample of its range', () => {
    const samples = Float32Array.from([0.1, 0.9, 0.9, 0.9, -0.5, 0, 0, 0]);
    expect(Array.from(waveformPeaks(samples, 2))).toEqual([Math.fround(0.1), 0.5]);
  });
});

describe('the cut of a long source', () => {
  // 20 minutes of Ogg Opus in 20 ms packets.
  const source = opusOgg(20 * 60 * 50);

  it('uploads only the clip, its start counted inside the cut', () => {
    const selection = { startMs: 15 * 60_000, endMs: 15 * 60_000 + 1500 };
    const cut = cutForUpload(source, 'opus', selection);
    if (!cut.ok) throw new Error(cut.why);
    expect(source.length).toBeLessThan(16 * 1024 * 1024);
    expect(cut.bytes.length).toBeLessThan(source.length / 100);
    expect(cut.startMs).toBeLessThan(100);
    expect(cut.endMs - cut.startMs).toBe(1500);
    const probe = probeSound(cut.bytes);
    expect(probe.ok && probe.probe.durationMs >= cut.endMs - 30).toBe(true);
    expect(soundUploadFieldsSchema.safeParse({ name: 'Гонг', startMs: cut.startMs, endMs: cut.endMs }).success).toBe(true);
  });

  it('refuses what its codec cannot cut', () => {
    expect(cutForUpload(opusOgg(10), 'mp3', { startMs: 0, endMs: 300 })).toEqual({ ok: false, why: 'not-audio' });
    expect(cutForUpload(mp3(40), 'mp3', { startMs: 0, endMs: 300 }).ok).toBe(true);
  });
});
