// A picture chosen or dropped onto the current one: PNG, JPEG or WebP of at most 5 MiB, uploaded as
// a face picture while the session that picked it lasts; the owner gets the stored path.
import { useRef, useState, type DragEvent } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { captureSessionOwner } from '../../../services/session/useSession';
import { UPLOAD_PATH } from '../../../shared/wire/common';
import { isUploadFail, uploadImage, uploadRefusalText } from '../../../store';
import { botErrorText } from '../../chat';

export const ICON_TYPES = ['image/png', 'image/jpeg', 'image/webp'];
export const ICON_BYTES = 5 * 1024 * 1024;

/** Why a file cannot become an icon, or null. */
export function iconFileRefusal(file: Pick<File, 'type' | 'size'>): string | null {
  if (!ICON_TYPES.includes(file.type)) return botErrorText('bot_icon_format');
  if (file.size > ICON_BYTES) return botErrorText('bot_icon_too_large');
  return null;
}

interface Props {
  title: string;
  shape: 'circle' | 'rounded';
  size: number;
  name: string;
  seed: string;
  path: string | null;
  disabled: boolean;
  onPicked: (path: string) => void;
  onError: (text: string | null) => void;
}

export function IconPicker({ title, shape, size, name, seed, path, disabled, onPicked, onError }: Props) {
  const input = useRef<HTMLInputElement>(null);
  const [working, setWorking] = useState(false);
  const take = async (file: File | undefined) => {
    if (!file || working) return;
    const refusal = iconFileRefusal(file);
    if (refusal) return onError(refusal);
    const current = captureSessionOwner();
    setWorking(true);
    onError(null);
    try {
      const answer = await uploadImage(file, 'лицо', undefined, current);
      if (!current()) return;
      if (isUploadFail(answer)) return onError(uploadRefusalText(answer, false));
      if (typeof answer.url !== 'string' || !UPLOAD_PATH.test(answer.url)) return onError(botErrorText('bot_invalid_response'));
      onPicked(answer.url);
    } finally {
      setWorking(false);
    }
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    if (!disabled) void take(event.dataTransfer.files[0]);
  };
  return (
    <div className="dev-picker" data-shape={shape} onDragOver={(event) => event.preventDefault()} onDrop={drop}>
      <button type="button" className="dev-picker-face" aria-label={`${title}: выбрать изображение`} disabled={disabled || working} onClick={() => input.current?.click()}>
        <Avatar name={name} seed={seed} src={path} size={size} />
        <span className="dev-picker-label">{working ? 'Загрузка…' : 'Сменить'}</span>
      </button>
      <input
        ref={input}
        type="file"
        hidden
        accept={ICON_TYPES.join(',')}
        onChange={(event) => {
          void take(event.target.files?.[0]);
          event.target.value = '';
        }}
      />
    </div>
  );
}
