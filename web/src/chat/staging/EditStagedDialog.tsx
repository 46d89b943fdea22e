// Changing a staged attachment: its name, description and spoiler; a picture is fetched back from
// the service and may be cropped, the service cutting the stored picture by the crop rectangle.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { Modal } from '../../kit/Modal';
import { видВложения, type KindedAttachment } from '../../shared/attachments';
import * as store from '../../store';
import { КАРТИНКА_ПРЕДЕЛ_МБ } from '../../store';
import { AttachmentDetailsFields, type AttachmentDetails } from './AttachmentDetailsFields';
import { cleanDescription, fitFileName, splitName } from './attachmentDetails';
import { fetchBackImage } from './fetchBack';

const EDIT_MS = 30_000;
const PICTURE_NAME = 'изображение.webp';

export interface Crop {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** A dragged rectangle as fractions of the picture's box, or null when it is too small to mean a crop. */
export function cropOf(from: { x: number; y: number }, to: { x: number; y: number }, width: number, height: number): Crop | null {
  const clamp = (v: number) => Math.min(1, Math.max(0, v));
  const x0 = clamp(Math.min(from.x, to.x) / width);
  const y0 = clamp(Math.min(from.y, to.y) / height);
  const x1 = clamp(Math.max(from.x, to.x) / width);
  const y1 = clamp(Math.max(from.y, to.y) / height);
  return x1 - x0 < 0.02 || y1 - y0 < 0.02 ? null : { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

export function EditStagedDialog({ channelId, index, onClose }: { channelId: string; index: number; onClose: () => void }) {
  const attachment = store.useApp((state) => state.staged[channelId]?.[index]) as (KindedAttachment & Record<string, unknown>) | undefined;
  const image = attachment ? видВложения(attachment) === 'image' : false;
  const sourceName = typeof attachment?.name === 'string' && attachment.name !== '' ? attachment.name : image ? PICTURE_NAME : 'файл';
  const [details, setDetails] = useState<AttachmentDetails>(() => ({
    base: splitName(sourceName)[0],
    description: typeof attachment?.description === 'string' ? attachment.description : '',
    spoiler: attachment?.spoiler === true,
  }));
  const [picture, setPicture] = useState<{ file: File; url: string } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [crop, setCrop] = useState<Crop | null>(null);
  const dragFrom = useRef<{ x: number; y: number } | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const abort = useRef(new AbortController());
  const label0 = typeof attachment?.name === 'string' && attachment.name !== '' ? attachment.name : 'Изображение';

  // Fetched once when the dialog opens, with what it opened on.
  const [opening] = useState(() => ({ image, attachment, sourceName, label0 }));
  useEffect(() => {
    const { image, attachment, sourceName, label0 } = opening;
    const controller = abort.current;
    const timer = setTimeout(() => controller.abort(), EDIT_MS);
    if (image && attachment) {
      void fetchBackImage(attachment.url, sourceName, КАРТИНКА_ПРЕДЕЛ_МБ * 1024 * 1024, controller.signal).then((outcome) => {
        if (controller.signal.aborted) return;
        if (typeof outcome === 'string') setError(`«${label0}» — ${outcome}`);
        else setPicture({ file: outcome, url: URL.createObjectURL(outcome) });
      });
    }
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [opening]);
  useEffect(() => () => void (picture && URL.revokeObjectURL(picture.url)), [picture]);

  if (!attachment) return null;
  const name = fitFileName(details.base, sourceName);
  const label = label0;

  const apply = async () => {
    if (name === null) return;
    const description = cleanDescription(details.description);
    const fields = { name, description: description === '' ? undefined : description, spoiler: details.spoiler ? true : undefined };
    let next: Record<string, unknown> = { ...attachment, ...fields };
    if (crop && picture) {
      setBusy(true);
      const answer = await store.uploadImage(picture.file, 'сообщение', { ...crop, turns: 0 }, undefined, abort.current.signal);
      setBusy(false);
      if (abort.current.signal.aborted) return setError(`«${label}» — Правка прервана. Можно попробовать снова.`);
      if (store.isUploadFail(answer)) return setError(`«${label}» — ${store.uploadRefusalText(answer, false)}`);
      if (typeof answer.url !== 'string' || answer.url === '') return setError(`«${label}» — Сервер вернул пустой ответ на загрузку.`);
      next = { ...answer, ...fields, clientAttachmentId: attachment.clientAttachmentId };
      if (answer.url !== attachment.url) store.вернутьВложение(attachment as { url: string });
    }
    const list = store.useApp.getState().staged[channelId] ?? [];
    store.setStaged(channelId, list.map((item, i) => (i === index ? next : item)));
    onClose();
  };

  const point = (event: ReactPointerEvent) => {
    const rect = box.current!.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };
  const onDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    dragFrom.current = point(event);
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!dragFrom.current || !box.current) return;
    setCrop(cropOf(dragFrom.current, point(event), box.current.clientWidth, box.current.clientHeight));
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
          <button type="button" className="button primary" disabled={name === null || busy || (image && !picture && !error)} onClick={() => void apply()}>
            Применить
          </button>
        </>
      }
    >
      {image ? (
        <div className="staging-editor">
          {picture ? (
            <div ref={box} className="staging-crop" onPointerDown={onDown} onPointerMove={onMove} onPointerUp={() => (dragFrom.current = null)} aria-label="Обрезка: протяните рамку по картинке">
              <img src={picture.url} alt="" draggable={false} />
              {crop ? <span className="staging-crop-frame" style={{ left: `${crop.x * 100}%`, top: `${crop.y * 100}%`, width: `${crop.w * 100}%`, height: `${crop.h * 100}%` }} /> : null}
            </div>
          ) : error ? null : (
            <p role="status">Загрузка редактора…</p>
          )}
          {crop ? (
            <button type="button" className="link-button" onClick={() => setCrop(null)}>
              Без обрезки
            </button>
          ) : null}
        </div>
      ) : null}
      {error ? <p role="alert">{error}</p> : null}
      <AttachmentDetailsFields value={details} sourceName={sourceName} onChange={setDetails} disabled={busy} />
    </Modal>
  );
}
