// An own background made ready for the device: judged by its header first, then rebuilt in the
// codec worker as a 1280×720 WebP of at most 300 KiB.
import { runCodec } from '../../chat';
import { checkOwnPicture, PictureRefusal } from './ownPictureCheck';
import { ResourceQueue } from './resourceQueue';

const NO_CANVAS = 'Не удалось подготовить картинку.';
const codecQueue = new ResourceQueue('картинку');

export async function prepareOwnPicture(file: Blob): Promise<Blob> {
  await checkOwnPicture(file);
  const reply = await codecQueue.run(() => runCodec({ type: 'encode', file }));
  if ('error' in reply) throw new PictureRefusal(reply.error);
  if (!('result' in reply) || !(reply.result instanceof Blob) || reply.result.type !== 'image/webp') throw new PictureRefusal(NO_CANVAS);
  return reply.result;
}
