// A cropped avatar or banner sent to the service. Only a stored picture record counts as uploaded:
// anything else, like a lost or unreadable answer, leaves the draft as it was and says so.
import { z } from 'zod';
import { текстНеСохранилось } from '../../../services/refusals/refusalTexts';
import { isUploadFail, uploadImage, uploadRefusalText } from '../../../store';

export type PicturePurpose = 'лицо' | 'витрина';
export type PictureUpload = { ok: true; url: string } | { ok: false; текст: string | null };

const storedPicture = z.object({
  url: z.string().regex(/^\/(?:m|uploads)\/[0-9a-f]{32}\.webp$/),
  kind: z.string().refine((kind) => kind !== 'file').optional(),
});
const LOST = текстНеСохранилось({ status: 0, отказ: null, ждатьМс: 0, почему: 'нет-связи' });

/** A failure whose outcome is unknown rather than refused. */
const unknownOutcome = (status: number | undefined) => status === undefined || status === 0 || status === 408 || status >= 500 || (status >= 200 && status < 300);

export async function uploadProfilePicture(blob: Blob, purpose: PicturePurpose, isCurrent: () => boolean): Promise<PictureUpload> {
  const answer = await uploadImage(blob, purpose, undefined, isCurrent);
  if (isUploadFail(answer)) {
    // A changed session or a cancelled job has no one left to tell.
    if (answer.uploadFail === 'session-changed' || answer.uploadFail === 'cancelled') return { ok: false, текст: null };
    return { ok: false, текст: unknownOutcome(answer.status) ? LOST : uploadRefusalText(answer, false) };
  }
  const parsed = storedPicture.safeParse(answer);
  return parsed.success ? { ok: true, url: parsed.data.url } : { ok: false, текст: LOST };
}
