// The pictures of what was reported: the object's own first, then a profile banner; each opens
// full screen as the evidence of the report.
import { useState } from 'react';
import { Lightbox } from '../../chat';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { isAttachmentSource } from '../../../shared/attachments';

export function SubjectPictures({ images }: { images: readonly string[] }) {
  const [open, setOpen] = useState<string | null>(null);
  const shown = images.filter(isAttachmentSource);
  if (shown.length === 0) return null;
  const entries = shown.map((url) => ({ url }));
  return (
    <div className="admin-subject-pictures">
      {shown.map((url, index) => {
        const label = index === 0 ? 'Изображение объекта жалобы' : 'Баннер профиля';
        return (
          <button key={`${index}|${url}`} type="button" className="admin-subject-picture" aria-label={label} onClick={() => setOpen(url)}>
            <img src={resolveApiUrlMaybe(url)} alt={label} loading="lazy" referrerPolicy="no-referrer" draggable={false} />
          </button>
        );
      })}
      {open ? <Lightbox attachment={{ url: open }} siblings={entries} header={{ имя: 'Улика по жалобе', где: 'Разбор жалоб' }} onClose={() => setOpen(null)} /> : null}
    </div>
  );
}
