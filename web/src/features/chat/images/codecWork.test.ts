import { afterEach, describe, expect, it, vi } from 'vitest';
import { randomOf, shadesOf, stringHash } from './backgrounds';
import { NO_CANVAS, NOT_SMALL_ENOUGH, serveCodec, TOO_LARGE, type Surface } from './codecWork';
import { PHOTO_BACKGROUNDS } from '../../../store/voice/camBackground';
import { PHOTO_SCENES, paintPhoto, type PhotoId } from './photoScenes';

function stubDecoder(width: number, height: number) {
  const close = vi.fn();
  vi.stubGlobal('createImageBitmap', vi.fn(async () => ({ width, height, close })));
  return close;
}

/** A canvas whose WebP answers have the given sizes, quality by quality. */
function surfaceOf(sizes: number[]) {
  const qualities: (number | undefined)[] = [];
  const released = vi.fn();
  const context = { fillRect: vi.fn(), drawImage: vi.fn(), fillStyle: '' } as unknown as CanvasRenderingContext2D;
  const make = (): Surface => ({
    context,
    toBlob: async (type, quality) => {
      qualities.push(quality);
      return new Blob([new Uint8Array(sizes[qualities.length - 1] ?? 1)], { type });
    },
    release: released,
  });
  return { make, qualities, released };
}

afterEach(() => vi.unstubAllGlobals());

/** A 2D context that keeps every call and every style it is given, so that two paintings can be compared. */
function recordingContext(w: number, h: number) {
  const calls: string[] = [];
  const gradient = { addColorStop: (at: number, colour: string) => calls.push(`stop ${at} ${colour}`) };
  const target: Record<string, unknown> = {
    getImageData: () => ({ data: new Uint8ClampedArray(w * h * 4) }),
    createLinearGradient: (...args: number[]) => (calls.push(`linear ${args.join(' ')}`), gradient),
    createRadialGradient: (...args: number[]) => (calls.push(`radial ${args.join(' ')}`), gradient),
  };
  const context = new Proxy(target, {
    get: (object, key: string) => (key in object ? object[key] : (...args: unknown[]) => void calls.push(`${key} ${args.map((arg) => (typeof arg === 'number' ? arg.toFixed(2) : String(arg))).join(' ')}`)),
    set: (_object, key: string, value) => (calls.push(`${key}=${String(value)}`), true),
  });
  return { context: context as unknown as CanvasRenderingContext2D, calls };
}

describe('codec work', () => {
  it('decodes up to 64 MiB of pixels and refuses more', async () => {
    stubDecoder(4000, 4000);
    expect(await serveCodec({ type: 'decode', file: new Blob() }, null)).toHaveProperty('result');
    const close = stubDecoder(5000, 4000);
    expect(await serveCodec({ type: 'decode', file: new Blob() }, null)).toEqual({ error: TOO_LARGE });
    expect(close).toHaveBeenCalled();
  });

  it('walks the quality ladder to the first WebP within 300 KiB', async () => {
    const bitmap = stubDecoder(1920, 1080);
    const fits = surfaceOf([400_000, 310_000, 300 * 1024]);
    expect(await serveCodec({ type: 'encode', file: new Blob() }, fits.make)).toHaveProperty('result');
    expect(fits.qualities).toEqual([0.86, 0.72, 0.55]);
    const never = surfaceOf(new Array(6).fill(400_000));
    expect(await serveCodec({ type: 'other' as 'encode', file: new Blob() }, never.make)).toEqual({ error: NOT_SMALL_ENOUGH });
    expect(never.qualities).toEqual([0.86, 0.72, 0.55, 0.35, 0.2, 0.1]);
    expect(never.released).toHaveBeenCalled();
    expect(bitmap).toHaveBeenCalledTimes(2);
  });

  it('says unsupported without a canvas that makes Blobs, except for decoding', async () => {
    stubDecoder(10, 10);
    expect(await serveCodec({ type: 'encode', file: new Blob() }, null)).toEqual({ unsupported: true });
    expect(await serveCodec({ type: 'draw', id: 'ночь', seed: 'a' }, null)).toEqual({ unsupported: true });
  });

  it('keys colours and numbers by the seed alone', () => {
    expect(stringHash('ab')).toBe((97 * 31 + 98) >>> 0);
    const a = randomOf('ночь:x');
    const b = randomOf('ночь:x');
    const sequence = [a(), a(), a()];
    expect([b(), b(), b()]).toEqual(sequence);
    expect(sequence.every((n) => n >= 0 && n < 1)).toBe(true);
    expect(randomOf('')()).toBeGreaterThan(0);
    expect(shadesOf('seed')).toEqual(shadesOf('seed'));
    expect(shadesOf('seed').тень).toMatch(/^hsl\(/);
  });

  it('paints every catalogue scene, each its own and the same every time, and refuses an unknown one', async () => {
    expect(Object.keys(PHOTO_SCENES).sort()).toEqual(PHOTO_BACKGROUNDS.map((entry) => entry.id).sort());
    const paintings = new Set<string>();
    for (const id of Object.keys(PHOTO_SCENES) as PhotoId[]) {
      const first = recordingContext(64, 36);
      const again = recordingContext(64, 36);
      paintPhoto(first.context, 64, 36, id);
      paintPhoto(again.context, 64, 36, id);
      expect(first.calls).toEqual(again.calls);
      expect(first.calls.at(-1)).toMatch(/^putImageData/);
      paintings.add(first.calls.join('\n'));
    }
    expect(paintings.size).toBe(10);

    const { context, calls } = recordingContext(1280, 720);
    const make = (): Surface => ({ context, toBlob: async (type) => new Blob(['png'], { type }), release: vi.fn() });
    const reply = await serveCodec({ type: 'photo', id: 'tokyo' }, make);
    expect('result' in reply && reply.result instanceof Blob && reply.result.type).toBe('image/png');
    expect(calls.length).toBeGreaterThan(0);
    for (const id of ['toString', 'плечо', 'moon']) expect(await serveCodec({ type: 'photo', id }, make)).toEqual({ error: NO_CANVAS });
    expect(await serveCodec({ type: 'draw', id: 'constructor', seed: 'a' }, make)).toEqual({ error: NO_CANVAS });
  });
});
