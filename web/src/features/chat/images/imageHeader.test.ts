import { describe, expect, it } from 'vitest';
import { gif, jpeg, png, webpExtended, webpLossless, webpLossy } from './imageFixtures';
import { isAnimated, readImageSize } from './imageHeader';

const file = (data: Uint8Array, name = 'x') => new File([data as BlobPart], name);

describe('picture headers', () => {
  it.each([
    ['PNG', png(640, 480), [640, 480], false],
    ['APNG', png(32, 16, { animated: true }), [32, 16], true],
    ['GIF of one image', gif(300, 200, 1), [300, 200], false],
    ['GIF of two images', gif(300, 200, 2), [300, 200], true],
    ['lossy WebP', webpLossy(1024, 768), [1024, 768], false],
    ['lossless WebP', webpLossless(4000, 3), [4000, 3], false],
    ['extended WebP, still', webpExtended(16384, 2, false), [16384, 2], false],
    ['extended WebP, animated', webpExtended(500, 500, true), [500, 500], true],
    ['JPEG', jpeg(4000, 3000), [4000, 3000], false],
    ['JPEG behind 300 KiB of EXIF', jpeg(4032, 3024, 300 * 1024), [4032, 3024], false],
    ['text', new TextEncoder().encode('just words, not a picture'), null, false],
  ] as const)('%s', async (_name, data, size, animated) => {
    expect(await readImageSize(file(data))).toEqual(size);
    expect(isAnimated(data)).toBe(animated);
  });
});
