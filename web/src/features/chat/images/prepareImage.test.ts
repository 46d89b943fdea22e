import { describe, expect, it, vi } from 'vitest';
import { gif, png } from './imageFixtures';
import { prepareImage, type PictureCodec } from './prepareImage';

const file = (data: Uint8Array, name = 'x.png') => new File([data as BlobPart], name);

function codec(size: [number, number], poster = new Blob(['webp'], { type: 'image/webp' })) {
  const close = vi.fn();
  const fake: PictureCodec & { decode: ReturnType<typeof vi.fn>; poster: ReturnType<typeof vi.fn> } = {
    decode: vi.fn(async () => ({ width: size[0], height: size[1], close })),
    poster: vi.fn(async () => poster),
  };
  return { fake, close };
}

const always = () => true;
const MB = 1024 * 1024;

describe('image preparation', () => {
  it('refuses pictures too large by their header without decoding them', async () => {
    for (const [width, height] of [[20000, 100], [100, 16385], [5000, 4000]]) {
      const { fake } = codec([width, height]);
      expect(await prepareImage(file(png(width, height)), always, { maxBytes: 10 * MB }, fake)).toBe('unsupported');
      expect(fake.decode).not.toHaveBeenCalled();
    }
  });

  it('prepares a poster, tells animation, and releases the decoded picture', async () => {
    const { fake, close } = codec([300, 200]);
    const prepared = await prepareImage(file(gif(300, 200, 2), 'a.gif'), always, { maxBytes: 10 * MB }, fake);
    expect(prepared).toMatchObject({ animated: true, apng: false, width: 300, height: 200 });
    expect(prepared && typeof prepared === 'object' && prepared.poster.name).toBe('editor-preview.webp');
    expect(fake.poster).toHaveBeenCalledWith(expect.anything(), 1600, 0.9);
    expect(close).toHaveBeenCalledOnce();
  });

  it.each([
    ['a PNG without image data', png(10, 10, { idat: false }), {}, 'webp', 'unsupported'],
    ['an engine without WebP', png(10, 10), {}, 'png', 'unsupported'],
    ['a preview over 1 MiB', png(10, 10), { previewOnly: true }, 'large', 'preview-limit'],
    ['a file over the limit', png(10, 10), { maxBytes: 10 }, 'webp', null],
  ] as const)('%s', async (_name, data, options, kind, outcome) => {
    const poster = kind === 'png' ? new Blob(['p'], { type: 'image/png' }) : new Blob([kind === 'large' ? new Uint8Array(MB + 1) : 'w'], { type: 'image/webp' });
    const { fake } = codec([10, 10], poster);
    expect(await prepareImage(file(data), always, { maxBytes: 10 * MB, ...options }, fake)).toBe(outcome);
  });

  it('runs one preparation at a time and drops a stale one', async () => {
    const { fake } = codec([10, 10]);
    let current = true;
    const first = prepareImage(file(png(10, 10)), () => current, { maxBytes: MB }, fake);
    expect(await prepareImage(file(png(10, 10)), always, { maxBytes: MB }, fake)).toBe('busy');
    current = false;
    expect(await first).toBeNull();
    expect(await prepareImage(file(png(10, 10)), always, { maxBytes: MB }, fake)).toMatchObject({ width: 10 });
  });
});
