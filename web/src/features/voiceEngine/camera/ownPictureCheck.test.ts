import { describe, expect, it, vi } from 'vitest';
import { jpeg, png, webpExtended, webpLossy } from '../../chat/images/imageFixtures';
import { checkOwnPicture, EMPTY, MOVING, NOT_A_PICTURE, TOO_BIG_FILE, TOO_LARGE, UNREADABLE } from './ownPictureCheck';

const file = (bytes: Uint8Array, type: string) => new Blob([bytes as Uint8Array<ArrayBuffer>], { type });
/** The fixture's header grown to the whole file its container claims. */
const whole = (head: Uint8Array) => {
  const out = new Uint8Array(8 + (head[4]! | (head[5]! << 8)));
  out.set(head);
  return out;
};

/** A header whose PNG header chunk claims a length other than its fixed 13 bytes. */
function lyingPng(): Uint8Array {
  const bytes = png(640, 480);
  bytes.set([0x7f, 0xff, 0xff, 0xff], 8);
  return bytes;
}
/** A WebP whose container claims far more bytes than the file has. */
function truncatedWebp(): Uint8Array {
  const bytes = webpLossy(640, 480);
  bytes.set([0xff, 0xff, 0xff, 0x0f], 4);
  return bytes;
}

describe('an own background picture before decoding', () => {
  it.each([
    ['a still JPEG', file(jpeg(1920, 1080, 300), 'image/jpeg'), { width: 1920, height: 1080 }],
    ['a PNG', file(png(1280, 720), 'image/png'), { width: 1280, height: 720 }],
    ['a still extended WebP', file(whole(webpExtended(800, 600, false)), 'image/webp'), { width: 800, height: 600 }],
  ])('takes %s', async (_name, picture, size) => {
    expect(await checkOwnPicture(picture)).toEqual(size);
  });

  it.each([
    ['an animated WebP', file(webpExtended(800, 600, true), 'image/webp'), MOVING],
    ['an animated PNG', file(png(800, 600, { animated: true }), 'image/png'), MOVING],
    ['a 9000 × 9000 PNG', file(png(9000, 9000), 'image/png'), TOO_LARGE],
    ['a PNG within the sides but over 64 MB decoded', file(png(8192, 2100), 'image/png'), TOO_LARGE],
    ['a PNG whose sides would wrap a 32-bit product to zero', file(png(65536, 65536), 'image/png'), TOO_LARGE],
    ['an empty file', file(new Uint8Array(0), 'image/png'), EMPTY],
    ['a PNG whose header chunk lies about its length', file(lyingPng(), 'image/png'), UNREADABLE],
    ['a WebP that claims more bytes than it has', file(truncatedWebp(), 'image/webp'), UNREADABLE],
    ['a zero-sized PNG', file(png(0, 10), 'image/png'), UNREADABLE],
    ['a GIF', file(new TextEncoder().encode('GIF89a'), 'image/gif'), NOT_A_PICTURE],
    ['text named as a picture', file(new TextEncoder().encode('hello'), 'image/png'), NOT_A_PICTURE],
  ])('refuses %s', async (_name, picture, text) => {
    await expect(checkOwnPicture(picture)).rejects.toThrow(text);
  });

  it('refuses a file over 10 MB without reading it', async () => {
    const big = new Blob([new Uint8Array(10 * 1024 * 1024 + 1)], { type: 'image/jpeg' });
    const read = vi.spyOn(big, 'slice');
    await expect(checkOwnPicture(big)).rejects.toThrow(TOO_BIG_FILE);
    expect(read).not.toHaveBeenCalled();
  });
});
