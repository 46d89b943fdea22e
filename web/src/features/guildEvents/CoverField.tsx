// The wizard's cover: a picture chosen, framed at 2.5 : 1 and uploaded; a choice counts only while
// its event, place, cover value and right are still the ones it was made for.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { chunkPart } from '../../kit/chunks';
import { PanelGuard } from '../../kit/PanelGuard';
import { captureSessionOwner } from '../../services/session/useSession';
import { UPLOAD_PATH } from '../../shared/wire/common';
import { isUploadFail, uploadImage, uploadRefusalText } from '../../store';

const Cropper = chunkPart<{ file: File; shape: 'rect'; aspect: number; outWidth: number; title: string; onCropped: (file: File, rect: unknown, cropped: File) => void; onCancel: () => void }>(
  'обрезка',
  'AvatarCropper',
);

export const COVER_TEXTS = {
  hint: 'Рекомендуем использовать изображение размером не менее 800 пикселей в ширину и 320 пикселей в высоту.',
  unconfirmed: 'Не удалось подтвердить загрузку обложки. Выберите изображение заново.',
  failed: 'Не удалось загрузить обложку. Выберите изображение заново.',
} as const;

const ACCEPT = 'image/png,image/jpeg,image/webp,image/gif';

interface Props {
  value: string | null;
  onChange: (cover: string | null) => void;
  onBusy: (busy: boolean) => void;
  /** The event, kind and channel the choice belongs to; the owner remounts the field when it or the right changes. */
  choiceKey: string;
  allowed: boolean;
}

export function CoverField({ value, onChange, onBusy, choiceKey, allowed }: Props) {
  const [cropping, setCropping] = useState<File | null>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const choice = useRef(0);
  const input = useRef<HTMLInputElement>(null);
  const now = useRef({ choiceKey, value, allowed, open: true });
  useLayoutEffect(() => {
    now.current = { ...now.current, choiceKey, value, allowed };
  });
  useEffect(() => () => void (now.current.open = false), []);
  useEffect(() => onBusy(uploading || cropping !== null), [uploading, cropping, onBusy]);
  useEffect(() => () => onBusy(false), [onBusy]);

  const bind = () => {
    const mine = ++choice.current;
    const owner = captureSessionOwner();
    const made = { ...now.current };
    return () => mine === choice.current && owner() && now.current.open && now.current.allowed && now.current.choiceKey === made.choiceKey && now.current.value === made.value;
  };
  const [pending, setPending] = useState<(() => boolean) | null>(null);

  const upload = async (file: File, current: () => boolean) => {
    setCropping(null);
    if (!current()) return;
    setUploading(true);
    try {
      const result = await uploadImage(file, 'витрина', undefined, captureSessionOwner());
      if (!current()) return;
      if (isUploadFail(result)) setError(uploadRefusalText(result, false));
      else if (typeof result.url !== 'string' || !UPLOAD_PATH.test(result.url)) setError(COVER_TEXTS.unconfirmed);
      else onChange(result.url);
    } catch {
      if (current()) setError(COVER_TEXTS.failed);
    } finally {
      if (current()) setUploading(false);
    }
  };

  return (
    <div className="event-field">
      <span className="event-label">Обложка</span>
      <p className="event-hint">{COVER_TEXTS.hint}</p>
      <div className="event-cover-row">
        <input
          ref={input}
          type="file"
          accept={ACCEPT}
          hidden
          onChange={(change) => {
            const file = change.target.files?.[0];
            change.target.value = '';
            if (!file) return;
            setError(null);
            setPending(() => bind());
            setCropping(file);
          }}
        />
        <button type="button" className="button small" disabled={uploading || !allowed} onClick={() => input.current?.click()}>
          {uploading ? 'Загружаем…' : value ? 'Сменить обложку' : 'Загрузить обложку'}
        </button>
        {value && !uploading ? (
          <button type="button" className="button small link" onClick={() => (choice.current++, onChange(null))}>
            Убрать
          </button>
        ) : null}
      </div>
      {error ? (
        <p className="event-error" role="alert">
          {error}
        </p>
      ) : null}
      {cropping && pending ? (
        <PanelGuard название="Обложка" ждём={null}>
          <Cropper
            file={cropping}
            shape="rect"
            aspect={2.5}
            outWidth={1000}
            title="Обложка"
            onCropped={(file) => void upload(file, pending)}
            onCancel={() => (choice.current++, setCropping(null))}
          />
        </PanelGuard>
      ) : null}
    </div>
  );
}
