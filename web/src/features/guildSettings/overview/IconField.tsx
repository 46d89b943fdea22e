// The server icon's drop target and button: a picture dropped, pasted or chosen goes to the cropper.
import { Camera } from '@phosphor-icons/react';
import { useRef } from 'react';
import { useImageDrop } from '../../../kit/useImageDrop';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export const ICON_TYPES = 'image/png,image/jpeg,image/gif,image/webp';

export function IconField({ icon, name, disabled, busy, onFile }: { icon: string | null; name: string; disabled: boolean; busy: boolean; onFile: (file: File) => void }) {
  const input = useRef<HTMLInputElement>(null);
  const drop = useImageDrop(onFile, !disabled);
  const hint = drop.бросок === 'можно' ? 'Отпустите, чтобы загрузить значок сервера' : 'Нажмите, чтобы загрузить значок сервера';
  return (
    <div className="gs-field" data-настройка="Значок сервера" data-поиск="иконка, аватар сервера, логотип, картинка сервера">
      <span>Значок сервера</span>
      <button type="button" className="gs-icon-drop" disabled={disabled} aria-busy={busy || undefined} onClick={() => input.current?.click()} {...(drop.свойства as object)}>
        {icon ? <img src={resolveApiUrlMaybe(icon)} alt="" width={64} height={64} /> : <span className="gs-icon-letter">{(name.trim()[0] ?? '?').toUpperCase()}</span>}
        <span className="gs-icon-hint">
          <Camera size={16} aria-hidden="true" /> {hint}
        </span>
      </button>
      <input
        ref={input}
        type="file"
        accept={ICON_TYPES}
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) onFile(file);
        }}
      />
    </div>
  );
}
