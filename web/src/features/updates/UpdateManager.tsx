// The title bar's update button and its banner: the shell's offer, or the manual update the
// service's manifest asks for.
import { ArrowCircleUp } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { startUpdateCheck, useUpdateFinding, type UpdateFinding } from './updateCheck';

interface Banner {
  title: string;
  description: string;
  notes: string;
  download?: string;
}

function bannerOf(finding: UpdateFinding): Banner | null {
  if (finding.вид === 'вручную') {
    return { title: `Нужно обновить QUORIN до ${finding.manifest.version}`, description: 'Автообновление появится после этой установки', notes: finding.manifest.notes, download: finding.manifest.url };
  }
  if (finding.вид === 'обновлятор') {
    const ready = finding.offer.nativePhase === 'ready';
    return {
      title: `${ready ? 'Готово' : 'Доступно'} обновление QUORIN ${finding.offer.version}`,
      description: ready ? 'Обновление готово. Перезапустите QUORIN, чтобы установить.' : finding.offer.nativePhase === 'downloading' || finding.offer.nativePhase === 'verifying' ? 'Загружаем обновление в фоне' : '',
      notes: finding.offer.body,
    };
  }
  return null;
}

export function UpdateManager() {
  const finding = useUpdateFinding((state) => state.finding);
  const hidden = useUpdateFinding((state) => state.hidden);
  const [open, setOpen] = useState(false);
  const [notes, setNotes] = useState(false);
  useEffect(() => startUpdateCheck(), []);
  const banner = bannerOf(finding);
  if (!banner) return null;
  return (
    <div className="title-update">
      <button type="button" className="icon-button" aria-label="Обновление QUORIN" data-tip="Обновление QUORIN" data-tip-side="bottom" aria-expanded={open} onClick={() => setOpen(!open)}>
        <ArrowCircleUp size={16} />
      </button>
      {open && !hidden ? (
        <div className="title-update-banner" role="dialog" aria-label={banner.title}>
          <strong>{banner.title}</strong>
          {banner.description ? <p>{banner.description}</p> : null}
          {notes && banner.notes ? <p className="title-update-notes">{banner.notes}</p> : null}
          <div className="title-update-actions">
            {banner.notes ? (
              <button type="button" onClick={() => setNotes(!notes)}>
                Подробнее
              </button>
            ) : null}
            {banner.download ? (
              <a href={banner.download} target="_blank" rel="noreferrer">
                Скачать
              </a>
            ) : null}
            <button type="button" onClick={() => useUpdateFinding.setState({ hidden: true })}>
              Позже
            </button>
          </div>
        </div>
      ) : null}
    </div>
  );
}
