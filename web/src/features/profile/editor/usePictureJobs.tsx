// The editor's picture jobs: a chosen file is framed, then uploaded, one at a time. Each job holds
// only while the dialog is open, the account the same, and its field as it was when chosen.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { captureSessionOwner } from '../../../services/session/useSession';
import { uploadProfilePicture, type PicturePurpose } from './profilePicture';

export type PictureTarget = 'лицо' | 'баннер';

interface CropperProps {
  file: File;
  aspect: number;
  shape: 'circle' | 'rect';
  outWidth: number;
  title: string;
  onCropped: (file: File, rect: unknown, cropped: File) => void;
  onCancel: () => void;
}
const Cropper = chunkPart<CropperProps>('обрезка', 'AvatarCropper');

const FRAMING: Readonly<Record<PictureTarget, { aspect: number; shape: 'circle' | 'rect'; outWidth: number; title: string; purpose: PicturePurpose }>> = {
  лицо: { aspect: 1, shape: 'circle', outWidth: 512, title: 'Аватар', purpose: 'лицо' },
  баннер: { aspect: 3, shape: 'rect', outWidth: 900, title: 'Баннер', purpose: 'витрина' },
};
export const PICTURE_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'] as const;
export const PICTURE_TEXTS = {
  stale: 'Профиль изменился. Выберите изображение заново.',
  wrongType: 'Подойдёт картинка PNG, JPEG, WebP или GIF.',
} as const;

interface Job {
  target: PictureTarget;
  file: File;
  current(): boolean;
}

export interface PictureJobs {
  choose(target: PictureTarget, file: File): void;
  /** Every job started so far stops counting (the draft was reset). */
  cancelAll(): void;
  busy: PictureTarget | null;
  message: string | null;
  cropper: ReactNode;
}

export function usePictureJobs(read: (target: PictureTarget) => string | null, write: (target: PictureTarget, url: string) => void): PictureJobs {
  const versions = useRef<Record<PictureTarget, number>>({ лицо: 0, баннер: 0 });
  const open = useRef(true);
  const now = useRef({ read, write });
  useLayoutEffect(() => {
    now.current = { read, write };
  });
  useEffect(() => {
    open.current = true;
    return () => void (open.current = false);
  }, []);
  const [cropping, setCropping] = useState<Job | null>(null);
  const [busy, setBusy] = useState<PictureTarget | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  const choose = (target: PictureTarget, file: File) => {
    if (cropping || busy) return;
    if (!(PICTURE_TYPES as readonly string[]).includes(file.type)) return setMessage(PICTURE_TEXTS.wrongType);
    const version = versions.current[target];
    const start = now.current.read(target);
    const owner = captureSessionOwner();
    setMessage(null);
    setCropping({ target, file, current: () => open.current && owner() && versions.current[target] === version && now.current.read(target) === start });
  };
  const upload = async (job: Job, cropped: File) => {
    setCropping(null);
    if (!job.current()) return setMessage(PICTURE_TEXTS.stale);
    setBusy(job.target);
    const result = await uploadProfilePicture(cropped, FRAMING[job.target].purpose, job.current);
    if (!open.current) return;
    setBusy(null);
    if (!job.current()) return;
    if (result.ok) now.current.write(job.target, result.url);
    else if (result.текст) setMessage(result.текст);
  };
  const cancelAll = useCallback(() => {
    versions.current = { лицо: versions.current.лицо + 1, баннер: versions.current.баннер + 1 };
    setCropping(null);
    setMessage(null);
  }, []);

  const framing = cropping ? FRAMING[cropping.target] : null;
  const cropper =
    cropping && framing ? (
      <PanelGuard название={framing.title} ждём={null}>
        <Cropper
          file={cropping.file}
          aspect={framing.aspect}
          shape={framing.shape}
          outWidth={framing.outWidth}
          title={framing.title}
          onCropped={(_file, _rect, cropped) => void upload(cropping, cropped)}
          onCancel={() => setCropping(null)}
        />
      </PanelGuard>
    ) : null;
  return { choose, cancelAll, busy, message, cropper };
}
