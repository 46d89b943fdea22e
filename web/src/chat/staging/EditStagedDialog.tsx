// Changing a staged attachment: a file's name, description and spoiler in a small dialog; a
// picture is fetched back from the service, framed in the cropper with the same fields, and
// uploaded again in its place.
import { useState } from 'react';
import { Modal } from '../../kit/Modal';
import { parseImageTransform } from '../../shared/messages';
import type { KindedAttachment } from '../../shared/attachments';
import * as store from '../../store';
import { КАРТИНКА_ПРЕДЕЛ_МБ } from '../../store';
import type { useImageEditor } from '../images/imageEditor';
import { AttachmentDetailsFields, type AttachmentDetails } from './AttachmentDetailsFields';
import { cleanDescription, fitFileName, splitName } from './attachmentDetails';
import { fetchBackImage } from './fetchBack';

const EDIT_MS = 30_000;
const PICTURE_NAME = 'изображение.webp';
const ABORTED = 'Правка прервана. Можно попробовать снова.';

/** The staged entry with this id, wherever the list has moved it. */
const stagedEntry = (channelId: string, id: unknown) => (store.useApp.getState().staged[channelId] ?? []).find((item) => item.clientAttachmentId === id);

/** Edits a staged picture in the cropper: fetched back from the service, cropped, uploaded again in its place. */
export async function editStagedImage(channelId: string, attachment: KindedAttachment & Record<string, unknown>, edit: ReturnType<typeof useImageEditor>['edit']): Promise<void> {
  const name = typeof attachment.name === 'string' && attachment.name !== '' ? attachment.name : PICTURE_NAME;
  const label = typeof attachment.name === 'string' && attachment.name !== '' ? attachment.name : 'Изображение';
  const line = (text: string) => store.дописатьОшибкуЗагрузки(channelId, `«${label}» — ${text}`);
  const id = attachment.clientAttachmentId;
  const stillStaged = () => stagedEntry(channelId, id) !== undefined;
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
  let interrupted = false;
  const result = await edit(
    async () => {
      const fetched = await withDeadline((signal) => fetchBackImage(attachment.url, name, maxBytes, signal));
      if (fetched === 'прервано') interrupted = true;
      return fetched === 'прервано' ? ABORTED : fetched;
    },
    stillStaged,
    {
      title: 'Изменить вложение',
      maxBytes,
      attachment: { name, description: typeof attachment.description === 'string' ? attachment.description : undefined, spoiler: attachment.spoiler === true },
    },
  );
  if (result === null) return;
  if ('error' in result) return line(interrupted ? ABORTED : result.error);
  let answer: Awaited<ReturnType<typeof store.uploadImage>> | 'прервано';
  try {
    const transform = result.editToken ? (parseImageTransform(result.editToken) ?? undefined) : undefined;
    answer = await withDeadline((signal) => store.uploadImage(result.file, 'сообщение', transform, undefined, signal));
  } catch {
    return line('Не удалось изменить изображение.');
  }
  if (answer === 'прервано') return line(ABORTED);
  if (store.isUploadFail(answer)) return line(store.uploadRefusalText(answer, false));
  if (typeof answer.url !== 'string' || answer.url === '') return line('Сервер вернул пустой ответ на загрузку.');
  const fresh = answer as Record<string, unknown> & { url: string };
  // Removed meanwhile: the new upload is given back, the old one went with the entry.
  if (!stillStaged()) return store.вернутьВложение(fresh);
  const next = { ...fresh, ...result.metadata, clientAttachmentId: id };
  store.setStaged(channelId, (store.useApp.getState().staged[channelId] ?? []).map((item) => (item.clientAttachmentId === id ? next : item)));
  if (fresh.url !== attachment.url) store.вернутьВложение(attachment);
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
