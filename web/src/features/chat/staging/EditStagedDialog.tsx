// Changing a staged attachment: a file's name, description and spoiler in a small dialog; a
// picture is fetched back from the service, framed in the cropper with the same fields, and
// uploaded again in its place.
import { useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { parseImageTransform } from '../../../shared/messages';
import type { KindedAttachment } from '../../../shared/attachments';
import * as store from '../../../store';
import { КАРТИНКА_ПРЕДЕЛ_МБ } from '../../../store';
import type { useImageEditor } from '../images/imageEditor';
import { AttachmentDetailsFields, type AttachmentDetails } from './AttachmentDetailsFields';
import { cleanDescription, fitFileName, splitName } from './attachmentDetails';
import { fetchBackImage } from './fetchBack';

const EDIT_MS = 30_000;
const PICTURE_NAME = 'изображение.webp';

/** The staged entry with this id, wherever the list has moved it. */
const stagedEntry = (channelId: string, id: unknown) => (store.useApp.getState().staged[channelId] ?? []).find((item) => item.clientAttachmentId === id);

/** The texts of a picture edit that differ between the staged list and a sent message's editor. */
export interface PictureEditTexts {
  aborted: string;
  failed: string;
}
const STAGED_TEXTS: PictureEditTexts = { aborted: 'Правка прервана. Можно попробовать снова.', failed: 'Не удалось изменить изображение.' };

/** A stored picture fetched back, framed in the cropper and uploaded again: the new attachment, a
 *  failure text, or null when the user cancelled or the picture is no longer wanted. */
export async function editPicture(
  attachment: KindedAttachment & Record<string, unknown>,
  edit: ReturnType<typeof useImageEditor>['edit'],
  stillWanted: () => boolean,
  texts: PictureEditTexts,
): Promise<Record<string, unknown> | string | null> {
  const name = typeof attachment.name === 'string' && attachment.name !== '' ? attachment.name : PICTURE_NAME;
  const maxBytes = КАРТИНКА_ПРЕДЕЛ_МБ * 1024 * 1024;
  // The work of the edit, fetching back and uploading, has 30 s each; the user's framing has no limit.
  const withDeadline = async <T,>(work: (signal: AbortSignal) => Promise<T>): Promise<T | 'прервано'> => {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), EDIT_MS);
    try {
      const result = await work(controller.signal);
      return controller.signal.aborted ? 'прервано' : result;
    } finally {
      clearTimeout(timer);
    }
  };
  const result = await edit(
    async () => {
      const fetched = await withDeadline((signal) => fetchBackImage(attachment.url, name, maxBytes, signal));
      return fetched === 'прервано' ? texts.aborted : fetched;
    },
    stillWanted,
    {
      title: 'Изменить вложение',
      maxBytes,
      attachment: { name, description: typeof attachment.description === 'string' ? attachment.description : undefined, spoiler: attachment.spoiler === true },
    },
  );
  if (result === null) return null;
  if ('error' in result) return result.error;
  let answer: Awaited<ReturnType<typeof store.uploadImage>> | 'прервано';
  try {
    const transform = result.editToken ? (parseImageTransform(result.editToken) ?? undefined) : undefined;
    answer = await withDeadline((signal) => store.uploadImage(result.file, 'сообщение', transform, undefined, signal));
  } catch {
    return texts.failed;
  }
  if (answer === 'прервано') return texts.aborted;
  if (store.isUploadFail(answer)) return store.uploadRefusalText(answer, false);
  if (typeof answer.url !== 'string' || answer.url === '') return 'Сервер вернул пустой ответ на загрузку.';
  const fresh = answer as Record<string, unknown> & { url: string };
  // No longer wanted meanwhile: the new upload is given back.
  if (!stillWanted()) return (store.вернутьВложение(fresh), null);
  return { ...fresh, ...result.metadata, clientAttachmentId: attachment.clientAttachmentId };
}

/** Edits a staged picture in place; failures become upload error lines with its name. */
export async function editStagedImage(channelId: string, attachment: KindedAttachment & Record<string, unknown>, edit: ReturnType<typeof useImageEditor>['edit']): Promise<void> {
  const label = typeof attachment.name === 'string' && attachment.name !== '' ? attachment.name : 'Изображение';
  const id = attachment.clientAttachmentId;
  const outcome = await editPicture(attachment, edit, () => stagedEntry(channelId, id) !== undefined, STAGED_TEXTS);
  if (outcome === null) return;
  if (typeof outcome === 'string') return store.дописатьОшибкуЗагрузки(channelId, `«${label}» — ${outcome}`);
  store.setStaged(channelId, (store.useApp.getState().staged[channelId] ?? []).map((item) => (item.clientAttachmentId === id ? outcome : item)));
  if (outcome.url !== attachment.url) store.вернутьВложение(attachment);
}

/** Name, description and spoiler of a staged file. */
export function EditStagedDialog({ channelId, index, onClose }: { channelId: string; index: number; onClose: () => void }) {
  const attachment = store.useApp((state) => state.staged[channelId]?.[index]) as (KindedAttachment & Record<string, unknown>) | undefined;
  const sourceName = typeof attachment?.name === 'string' && attachment.name !== '' ? attachment.name : 'файл';
  const [details, setDetails] = useState<AttachmentDetails>(() => ({
    base: splitName(sourceName)[0],
    description: typeof attachment?.description === 'string' ? attachment.description : '',
    spoiler: attachment?.spoiler === true,
  }));
  if (!attachment) return null;
  const name = fitFileName(details.base, sourceName);

  const apply = () => {
    if (name === null) return;
    const description = cleanDescription(details.description);
    const next = { ...attachment, name, description: description === '' ? undefined : description, spoiler: details.spoiler ? true : undefined };
    const list = store.useApp.getState().staged[channelId] ?? [];
    store.setStaged(channelId, list.map((item, i) => (i === index ? next : item)));
    onClose();
  };

  return (
    <Modal
      title="Изменить вложение"
      подпись={sourceName}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="button" onClick={onClose}>
            Отмена
          </button>
          <button type="button" className="button primary" disabled={name === null} onClick={apply}>
            Применить
          </button>
        </>
      }
    >
      <AttachmentDetailsFields value={details} sourceName={sourceName} onChange={setDetails} />
    </Modal>
  );
}
