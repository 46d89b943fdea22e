// The evidence under a report or a feed message: pictures that open full screen and files by name,
// until their addresses stop opening; then only the note and «Обновить вложения», which reads the
// list again for fresh addresses.
import { Paperclip } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { Lightbox } from '../../chat';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { isAttachmentSource, видВложения } from '../../../shared/attachments';
import { evidenceDeadline, evidenceSignature, type Evidence } from './evidenceWire';

// A longer wait than a timer holds is waited in steps.
const TIMER_MAX_MS = 2 ** 31 - 1;

interface Shown {
  signature: string;
  deadline: number | null;
  expired: boolean;
  failed: boolean;
}

function freshState(items: readonly Evidence[]): Shown {
  const now = Date.now();
  const deadline = evidenceDeadline(items, now);
  return { signature: evidenceSignature(items), deadline, expired: deadline !== null && deadline <= now, failed: false };
}

export function EvidenceView({ items, onRefresh }: { items: readonly Evidence[]; onRefresh: () => void }) {
  const [shown, setShown] = useState(() => freshState(items));
  const [open, setOpen] = useState<Evidence | null>(null);
  // Another set of attachments starts afresh; reset while rendering, not after.
  const signature = evidenceSignature(items);
  if (shown.signature !== signature) setShown(freshState(items));

  const { deadline, expired } = shown;
  useEffect(() => {
    if (deadline === null || expired) return;
    const timer = setTimeout(() => setShown((state) => (state.deadline === deadline ? { ...state, expired: Date.now() >= deadline } : state)), Math.min(TIMER_MAX_MS, Math.max(0, deadline - Date.now())));
    return () => clearTimeout(timer);
  }, [deadline, expired, shown]);

  if (items.length === 0) return null;
  if (expired) {
    return (
      <p className="admin-evidence-note">
        Срок доступа к вложениям истёк.{' '}
        <button type="button" className="admin-link" onClick={onRefresh}>
          Обновить вложения
        </button>
      </p>
    );
  }
  const pictures = items.filter((item) => видВложения(item) === 'image' && isAttachmentSource(item.url));
  return (
    <div className="admin-evidence">
      <ul className="admin-evidence-list" aria-label="Вложения">
        {items.map((item, index) =>
          pictures.includes(item) ? (
            <li key={`${index}|${item.url}`}>
              <button type="button" className="admin-evidence-picture" aria-label={`Открыть вложение ${item.name ?? index + 1}`} onClick={() => setOpen(item)}>
                <img
                  src={resolveApiUrlMaybe(item.thumbUrl || item.url)}
                  alt={item.description ?? item.name ?? ''}
                  loading="lazy"
                  referrerPolicy="no-referrer"
                  draggable={false}
                  onError={() => setShown((state) => ({ ...state, failed: true }))}
                />
              </button>
              {item.spoiler ? <span className="admin-tag">спойлер</span> : null}
            </li>
          ) : (
            <li key={`${index}|${item.url}`} className="admin-evidence-file">
              <Paperclip size={14} aria-hidden="true" />
              <span>{item.name ?? 'файл без имени'}</span>
            </li>
          ),
        )}
      </ul>
      {shown.failed ? (
        <button type="button" className="admin-link" onClick={onRefresh}>
          Не загрузилось — обновить вложения
        </button>
      ) : null}
      {open ? <Lightbox attachment={open} siblings={pictures} header={{ имя: 'Вложение на проверке', где: 'Модерация' }} onClose={() => setOpen(null)} /> : null}
    </div>
  );
}
