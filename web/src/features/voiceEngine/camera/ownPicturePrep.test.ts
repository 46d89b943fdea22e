import { beforeEach, describe, expect, it, vi } from 'vitest';
import { png, webpExtended } from '../../chat/images/imageFixtures';

const runCodec = vi.fn();
vi.mock('../../chat', async (original) => ({ ...(await original<typeof import('../../chat')>()), runCodec: (request: unknown) => runCodec(request) }));
const { prepareOwnPicture } = await import('./ownPicturePrep');

const file = (bytes: Uint8Array, type: string) => new Blob([bytes as Uint8Array<ArrayBuffer>], { type });

beforeEach(() => runCodec.mockReset());

describe('preparing an own background', () => {
  it.each([
    ['an animated WebP', file(webpExtended(800, 600, true), 'image/webp'), 'Выберите неподвижную картинку.'],
    ['a 9000 × 9000 PNG', file(png(9000, 9000), 'image/png'), 'Картинка слишком велика: декодирование допускает до 64 МБ (16 мегапикселей), сторона до 8192.'],
    ['a file over 10 MB', new Blob([png(640, 480) as Uint8Array<ArrayBuffer>, new Uint8Array(10 * 1024 * 1024)], { type: 'image/png' }), 'Картинка больше 10 МБ. Выберите файл поменьше.'],
  ])('refuses %s before anything decodes it', async (_name, picked, text) => {
    await expect(prepareOwnPicture(picked)).rejects.toThrow(text);
    expect(runCodec).not.toHaveBeenCalled();
  });

  it('hands a sound picture to the codec and takes its WebP', async () => {
    const webp = new Blob([new Uint8Array(10)], { type: 'image/webp' });
    runCodec.mockResolvedValue({ result: webp });
    expect(await prepareOwnPicture(file(png(1280, 720), 'image/png'))).toBe(webp);
    expect(runCodec).toHaveBeenCalledWith(expect.objectContaining({ type: 'encode' }));
  });

  it.each([
    ['the codec’s refusal', { error: 'Не удалось уменьшить картинку до 300 КБ. Выберите другую.' }, 'Не удалось уменьшить картинку до 300 КБ. Выберите другую.'],
    ['a result that is no WebP', { result: new Blob([new Uint8Array(4)], { type: 'image/png' }) }, 'Не удалось подготовить картинку.'],
  ])('passes on %s as the user’s text', async (_name, reply, text) => {
    runCodec.mockResolvedValue(reply);
    await expect(prepareOwnPicture(file(png(1280, 720), 'image/png'))).rejects.toThrow(text);
  });
});
