import { describe, expect, it } from 'vitest';
import { soundFrameSchema } from '../../shared/vocabularies';
import { guildSoundSetSchema, mineSoundPageSchema } from '../../shared/wire/soundboard';
import { downloadSound, lengthAllowed } from './soundDownload';

const URL_PATH = `/uploads/sb/${'a'.repeat(32)}.ogg`;
const record = (over: Record<string, unknown> = {}) => ({
  id: 's-one',
  guildId: 'g1',
  name: 'Гонг',
  emoji: null,
  emojiUrl: null,
  volume: 1,
  url: URL_PATH,
  startMs: 0,
  durationMs: 2000,
  createdBy: null,
  createdAt: '2026-12-01T09:00:00.000Z',
  frozen: false,
  ...over,
});
const set = (sounds: unknown[]) => guildSoundSetSchema('g1').safeParse({ sounds, max: 8 }).success;

describe('sound records', () => {
  it.each([
    ['a whole record', {}, true],
    ['a name that is not in its clean form', { name: ' Гонг' }, false],
    ['a one-letter name', { name: 'Г' }, false],
    ['a volume over 1', { volume: 1.5 }, false],
    ['a segment under 200 ms', { durationMs: 199 }, false],
    ['a segment over 5200 ms', { durationMs: 5201 }, false],
    ['an end past 600 000 ms', { startMs: 599_000, durationMs: 2000 }, false],
    ['a path outside the sound folder', { url: '/uploads/x.ogg' }, false],
    ['an unreadable date', { createdAt: 'вчера' }, false],
    ['an unknown field', { extra: 1 }, false],
    ['an emoji with a letter', { emoji: { unicode: 'a' } }, false],
  ])('%s', (_name, over, valid) => {
    expect(set([record(over)])).toBe(valid);
  });

  it('refuses a whole set that holds another server\'s sound or repeats an id', () => {
    expect(set([record(), record({ id: 's-two', guildId: 'g2' })])).toBe(false);
    expect(set([record(), record()])).toBe(false);
  });

  it('takes a "mine" cursor of plain characters only, and records without the server-only fields', () => {
    const plain = Object.fromEntries(Object.entries(record()).filter(([key]) => !['createdBy', 'createdAt', 'frozen'].includes(key)));
    expect(mineSoundPageSchema.safeParse({ sounds: [plain], next: 'abc_-9' }).success).toBe(true);
    expect(mineSoundPageSchema.safeParse({ sounds: [plain], next: 'a/b' }).success).toBe(false);
    expect(mineSoundPageSchema.safeParse({ sounds: [record()], next: null }).success).toBe(false);
  });
});

describe('voice:sound frames', () => {
  const frame = { ch: 'c1', u: '76561198000000002', s: 'b:quack', v: 1, n: 'Кря' };
  const uuid = '123e4567-e89b-42d3-a456-426614174000';
  it.each([
    ['a plain play', {}, true],
    ['an entrance with its ids', { k: 'join', j: uuid, r: uuid }, true],
    ['`j` without `k` "join"', { j: uuid }, false],
    ['`r` without `k` "join"', { r: uuid }, false],
    ['a volume over 1', { v: 1.01 }, false],
    ['a length over 5200 ms', { l: 5201 }, false],
    ['a path outside the sound folder', { f: '/evil.ogg' }, false],
    ['an unknown field', { x: 1 }, false],
  ])('%s', (_name, over, valid) => {
    expect(soundFrameSchema.safeParse({ ...frame, ...over }).success).toBe(valid);
  });
});

describe('sound downloads', () => {
  it.each([
    [null, true],
    ['524288', true],
    ['524289', false],
    ['5e5', false],
    ['-1', false],
    [' 12', false],
  ])('Content-Length %s allowed: %s', (header, allowed) => {
    expect(lengthAllowed(header)).toBe(allowed);
  });

  const answer = (body: BodyInit, headers: Record<string, string> = {}) => () => Promise.resolve(new Response(body, { headers }));

  it('refuses an announced length over the limit, cuts an unannounced body beyond it, and keeps to the path pattern', async () => {
    const bytes = new Uint8Array(16);
    expect(await downloadSound(URL_PATH, answer(bytes, { 'content-length': '5e5' }))).toBeNull();
    expect(await downloadSound(URL_PATH, answer(bytes, { 'content-length': '524289' }))).toBeNull();
    expect(await downloadSound(URL_PATH, answer(new Blob([new Uint8Array(524_289)]).stream()))).toBeNull();
    expect((await downloadSound(URL_PATH, answer(bytes)))?.byteLength).toBe(16);
    expect(await downloadSound('/uploads/sb/x.ogg', answer(bytes))).toBeNull();
  });

  it('gives up on a body that never ends, even when its stream refuses to be cancelled', async () => {
    const stuck = new ReadableStream<Uint8Array>({
      start: (controller) => controller.enqueue(new Uint8Array(8)),
      cancel: () => new Promise(() => undefined),
    });
    expect(await downloadSound(URL_PATH, answer(stuck), 50)).toBeNull();
  });
});
