// The picture behind a background choice: a drawn set painted in the codec worker for the user's
// seed, the user's own picture read anew from the device, or a catalogue photo by its address.
import { runCodec } from '../../chat';
import type { PictureResolver } from './backgroundProcessor';
import { missingPicture } from './backgroundTexts';
import { readOwnBackground } from './ownBackgrounds';

export const photoPath = (id: string): string => `/camera-backgrounds/${encodeURIComponent(id)}.webp`;

export function backgroundPictures(owner: () => string | null, seed: () => string): PictureResolver {
  return async (choice) => {
    if (choice.вид === 'фото') return { imagePath: photoPath(choice.id) };
    if (choice.вид === 'свой') {
      const ownerId = owner();
      if (!ownerId) throw missingPicture();
      const record = await readOwnBackground(ownerId, choice.id);
      return { imagePath: `custom:${ownerId}:${choice.id}`, imageBlob: record.blob };
    }
    const reply = await runCodec({ type: 'draw', id: choice.id, seed: seed() });
    if (!('result' in reply) || !(reply.result instanceof Blob)) throw new Error('error' in reply ? reply.error : 'Background image path missing');
    return { imagePath: `${choice.id}:${seed()}`, imageBlob: reply.result };
  };
}
