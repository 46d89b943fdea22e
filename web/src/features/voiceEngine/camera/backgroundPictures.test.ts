import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CodecReply, CodecRequest } from '../../chat/images/codecWork';

const asked: CodecRequest[] = [];
const PNG = new Blob(['png'], { type: 'image/png' });
let reply: CodecReply = { result: PNG };
vi.mock('../../chat', async () => ({
  ...(await vi.importActual<typeof import('../../chat/images/photoScenes')>('../../chat/images/photoScenes')),
  runCodec: async (request: CodecRequest) => (asked.push(request), reply),
}));
const { backgroundPictures } = await import('./backgroundPictures');

beforeEach(() => {
  asked.length = 0;
  reply = { result: PNG };
});

describe('the pictures behind the backgrounds', () => {
  it('paints a catalogue scene on the device instead of fetching a file that is not there', async () => {
    const pictures = backgroundPictures(() => 'alice', () => 'seed');
    const scene = await pictures({ вид: 'фото', id: 'tokyo' });
    expect(asked).toEqual([{ type: 'photo', id: 'tokyo' }]);
    expect(scene).toEqual({ imagePath: 'фото:tokyo', imageBlob: PNG });
    expect(await pictures({ вид: 'набор', id: 'ночь' })).toMatchObject({ imagePath: 'ночь:seed' });
    expect(asked.at(-1)).toEqual({ type: 'draw', id: 'ночь', seed: 'seed' });
  });

  it('an unknown scene is a missing picture and a failed painting says why', async () => {
    const pictures = backgroundPictures(() => 'alice', () => 'seed');
    await expect(pictures({ вид: 'фото', id: 'moon' })).rejects.toMatchObject({ name: 'CameraBackgroundMissing' });
    expect(asked).toEqual([]);
    reply = { error: 'Не удалось подготовить картинку.' };
    await expect(pictures({ вид: 'фото', id: 'beach' })).rejects.toThrow('Не удалось подготовить картинку.');
  });
});
