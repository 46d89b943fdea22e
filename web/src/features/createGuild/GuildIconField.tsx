// The new server's icon: choose a picture, crop it to a rounded square, upload it as a face picture.
// A choice belongs to the field as it was: a changed icon, a closed dialog or another user drops it.
import { Camera } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { Avatar } from '../../kit/Avatar';
import { chunkPart } from '../../kit/chunks';
import { PanelGuard } from '../../kit/PanelGuard';
import { captureSessionOwner } from '../../services/session/useSession';
import { UPLOAD_PATH } from '../../shared/wire/common';
import { isUploadFail, showToast, uploadImage, uploadRefusalText } from '../../store';

const Cropper = chunkPart<{ file: File; shape: 'circle' | 'rect'; title: string; onCropped: (file: File, rect: unknown, cropped: File) => void; onCancel: () => void }>('обрезка', 'AvatarCropper');

const TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'];
const UNCONFIRMED = 'Не удалось подтвердить загрузку значка. Выберите изображение заново.';
const FAILED = 'Не удалось загрузить значок. Выберите изображение заново.';

const notice = (text: string) => showToast({ вид: 'служебное', id: 'значок-нового-сервера', authorName: 'Значок не загружен', preview: text, where: 'значок сервера', тон: 'отказ' });

interface Props {
  name: string;
  icon: string | null;
  onIcon: (path: string) => void;
  onBusy: (busy: boolean) => void;
}

export function GuildIconField({ name, icon, onIcon, onBusy }: Props) {
  const [cropping, setCropping] = useState<File | null>(null);
  const [uploading, setUploading] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const choice = useRef(0);

  useEffect(() => {
    choice.current += 1;
  }, [icon]);
  useEffect(
    () => () => {
      choice.current += 1;
    },
    [],
  );

  const upload = async (cropped: File) => {
    const mine = ++choice.current;
    const owner = captureSessionOwner();
    const current = () => mine === choice.current && owner();
    setCropping(null);
    setUploading(true);
    onBusy(true);
    try {
      const answer = await uploadImage(cropped, 'лицо', undefined, owner);
      if (!current()) return;
      if (isUploadFail(answer)) notice(uploadRefusalText(answer, false));
      else if (typeof answer.url !== 'string' || !UPLOAD_PATH.test(answer.url)) notice(UNCONFIRMED);
      else onIcon(answer.url);
    } catch {
      if (current()) notice(FAILED);
    } finally {
      if (mine === choice.current) {
        setUploading(false);
        onBusy(false);
      }
    }
  };

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) setCropping(file);
  };

  return (
    <div className="cg-icon">
      <button type="button" className="cg-icon-button" aria-label="Значок сервера" disabled={uploading} onClick={() => input.current?.click()}>
        {icon ? <Avatar name={name || 'С'} seed={icon} src={icon} size={80} /> : <span className="cg-icon-empty" aria-hidden="true">
            <Camera size={28} />
          </span>}
        <span className="cg-icon-label">{uploading ? 'Загрузка…' : 'Загрузить'}</span>
      </button>
      <input ref={input} type="file" hidden accept={TYPES.join(',')} onChange={choose} />
      {cropping ? (
        <PanelGuard название="Обрезка значка" ждём={null}>
          <Cropper file={cropping} shape="rect" title="Значок сервера" onCropped={(_file, _rect, cropped) => void upload(cropped)} onCancel={() => setCropping(null)} />
        </PanelGuard>
      ) : null}
    </div>
  );
}
