// Throughput of upload tiles through the staging pipeline (the service answering at once), and the
// header work of preparing a 12-megapixel JPEG behind 300 KiB of EXIF. Run by bench/web-attachments.sh.
import { bench, describe } from 'vitest';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { initialAppState, useApp } from '../../../store/core/useApp';
import { jpeg } from '../images/imageFixtures';
import { readImageSize } from '../images/imageHeader';
import { prepareImage, type PictureCodec } from '../images/prepareImage';
import { attachFiles, type AttachContext } from './attach';

const ME = '76561198000000001';
const TILES = 20;
sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
let counter = 0;
globalThis.fetch = async () =>
  new Response(JSON.stringify({ url: `/uploads/${String(++counter % 10).repeat(32)}.f.txt`, name: 'f.txt', bytes: 4 }), {
    status: 200,
    headers: { 'content-type': 'application/json' },
  });

const context: AttachContext = { channelId: 'c1', readOnly: false, timedOut: false, mayAttach: true, limit: TILES, isCurrent: () => true };
const files = Array.from({ length: TILES }, (_, i) => new File([`файл ${i}`], `f${i}.txt`, { type: 'text/plain' }));
const photo = new File([jpeg(4000, 3000, 300 * 1024) as BlobPart], 'photo.jpg', { type: 'image/jpeg' });
const codec: PictureCodec = {
  decode: async () => ({ width: 4000, height: 3000, close: () => undefined }),
  poster: async () => new Blob(['w'], { type: 'image/webp' }),
};

describe('attachments', () => {
  bench(`${TILES} upload tiles, one after another`, async () => {
    useApp.setState({ ...initialAppState() });
    await attachFiles(context, files);
  });

  bench('12-megapixel JPEG: size from the header past 300 KiB of EXIF', async () => {
    await readImageSize(photo);
  });

  bench('12-megapixel JPEG: preparation around the codec', async () => {
    await prepareImage(photo, () => true, { maxBytes: 40 * 1024 * 1024 }, codec);
  });
});
