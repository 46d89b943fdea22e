import { afterEach, describe, expect, it, vi } from 'vitest';
import { orientedBitmap } from './pictureBitmap';

const bitmap = { width: 2, height: 1 } as ImageBitmap;
afterEach(() => vi.unstubAllGlobals());

describe('a picture turned as its EXIF orientation says', () => {
  it("asks for 'from-image', and an engine refusing the option decodes with its own default", async () => {
    const create = vi.fn(async (_source: unknown, options?: ImageBitmapOptions) => {
      // What the shell's Chromium 102 throws for the option's value.
      if (options?.imageOrientation === 'from-image') throw new TypeError("The provided value 'from-image' is not a valid enum value of type ImageOrientation.");
      return bitmap;
    });
    vi.stubGlobal('createImageBitmap', create);
    await expect(orientedBitmap(new Blob())).resolves.toBe(bitmap);
    expect(create.mock.calls.map((call) => call[1])).toEqual([{ imageOrientation: 'from-image' }, undefined]);
  });

  it('a picture that cannot be decoded fails as it did, without a second try', async () => {
    const create = vi.fn(async () => {
      throw new DOMException('The source image could not be decoded.', 'InvalidStateError');
    });
    vi.stubGlobal('createImageBitmap', create);
    await expect(orientedBitmap(new Blob())).rejects.toThrow('could not be decoded');
    expect(create).toHaveBeenCalledTimes(1);
  });
});
