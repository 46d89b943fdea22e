// The short note after start-up that an update has been applied, with the way to its notes.
import { useEffect } from 'react';
import type { ReleaseRecord } from './releaseRecord';

export const APPLIED_NOTICE_MS = 180_000;

export function AppliedNotice({ release, onOpen, onClose }: { release: ReleaseRecord; onOpen: () => void; onClose: () => void }) {
  useEffect(() => {
    const timer = setTimeout(onClose, APPLIED_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [onClose]);
  return (
    <div className="title-update-banner" role="status">
      <strong>Обновление {release.version} уже применилось</strong>
      <p>Посмотрите, что изменилось в этой версии</p>
      <div className="title-update-actions">
        <button type="button" onClick={onOpen}>
          Что нового ({release.items.length})
        </button>
        <button type="button" onClick={onClose}>
          Закрыть
        </button>
      </div>
    </div>
  );
}
