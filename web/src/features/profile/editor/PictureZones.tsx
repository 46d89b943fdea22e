// The avatar and banner places of the styles column: a button to choose a picture (the avatar through
// a small chooser), a drop target, and the button that takes the picture away.
import { Gif, ImageSquare } from '@phosphor-icons/react';
import { useRef, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { Modal } from '../../../kit/Modal';
import { useImageDrop } from '../../../kit/useImageDrop';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { PICTURE_TYPES } from './usePictureJobs';

interface Zone {
  busy: boolean;
  onFile(file: File): void;
  /** The remove button's label, when there is something to take away. */
  remove: string | null;
  onRemove(): void;
}

function FileInput({ input, label, onFile }: { input: React.RefObject<HTMLInputElement | null>; label: string; onFile(file: File): void }) {
  return (
    <input
      ref={input}
      aria-label={label}
      type="file"
      hidden
      accept={PICTURE_TYPES.join(',')}
      onChange={(event) => {
        const file = event.target.files?.[0];
        event.target.value = '';
        if (file) onFile(file);
      }}
    />
  );
}

export function AvatarZone({ busy, onFile, remove, onRemove, face }: Zone & { face: { name: string; seed: string; avatar: string | null; frame: string | null } }) {
  const [choosing, setChoosing] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const drop = useImageDrop(onFile, !busy);
  return (
    <div className="pe-picture-zone" {...drop.свойства}>
      <Avatar name={face.name} seed={face.seed} src={face.avatar} size={56} рамка={face.frame} />
      <button type="button" className="button" disabled={busy} onClick={() => setChoosing(true)}>
        {busy ? 'Загружаем…' : 'Загрузить аватар'}
      </button>
      {remove ? <button type="button" className="button subtle" onClick={onRemove}>{remove}</button> : null}
      <FileInput input={input} label="Файл аватара" onFile={onFile} />
      {choosing ? (
        <Modal title="Выберите изображение" onClose={() => setChoosing(false)} className="pe-picture-chooser">
          <div className="pe-chooser-tiles">
            <button
              type="button"
              className="pe-chooser-tile"
              onClick={() => {
                setChoosing(false);
                input.current?.click();
              }}
            >
              <ImageSquare size={28} aria-hidden />
              Загрузить изображение
            </button>
            <span className="pe-chooser-tile off" aria-disabled="true" title="Скоро">
              <Gif size={28} aria-hidden />
              Выбрать GIF
            </span>
          </div>
        </Modal>
      ) : null}
    </div>
  );
}

export function BannerZone({ busy, onFile, remove, onRemove, banner, colour }: Zone & { banner: string; colour: string }) {
  const input = useRef<HTMLInputElement>(null);
  const drop = useImageDrop(onFile, !busy);
  return (
    <div className="pe-picture-zone pe-banner-zone" {...drop.свойства}>
      <span className="pe-banner-thumb" style={{ backgroundColor: colour || undefined }} aria-hidden="true">
        {banner ? <img src={resolveApiUrlMaybe(banner)} alt="" draggable={false} /> : null}
      </span>
      <button type="button" className="button" disabled={busy} onClick={() => input.current?.click()}>
        {busy ? 'Загружаем…' : 'Загрузить баннер'}
      </button>
      {remove ? <button type="button" className="button subtle" onClick={onRemove}>{remove}</button> : null}
      <FileInput input={input} label="Файл баннера" onFile={onFile} />
    </div>
  );
}
