// The picture behind a background choice: a drawn set painted in the codec worker for the user's
// seed, a catalogue scene painted there too, or the user's own picture read anew from the device.
import { isPhotoId, runCodec } from '../../chat';
import type { PictureResolver } from './backgroundProcessor';
import { missingPicture } from './backgroundTexts';
import { readOwnBackground } from './ownBackgrounds';

async function painted(request: { type: 'draw'; id: string; seed: string } | { type: 'photo'; id: string }): Promise<Blob> {
  const reply = await runCodec(request);
  if (!('result' in reply) || !(reply.result instanceof Blob)) throw new Error('error' in reply ? reply.error : 'Background image path missing');
  return reply.result;
}

export function backgroundPictures(owner: () => string | null, seed: () => string): PictureResolver {
  return async (choice) => {
    if (choice.вид === 'фото') {
      if (!isPhotoId(choice.id)) throw missingPicture();
      return { imagePath: `фото:${choice.id}`, imageBlob: await painted({ type: 'photo', id: choice.id }) };
    }
    if (choice.вид === 'свой') {
      const ownerId = owner();
      if (!ownerId) throw missingPicture();
      const record = await readOwnBackground(ownerId, choice.id);
      return { imagePath: `custom:${ownerId}:${choice.id}`, imageBlob: record.blob };
    }
    const key = seed();
    return { imagePath: `${choice.id}:${key}`, imageBlob: await painted({ type: 'draw', id: choice.id, seed: key }) };
  };
}
