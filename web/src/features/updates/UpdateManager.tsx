// The title bar's update button and its banner: the shell's offer, or the manual update the
// service's manifest asks for.
import { ArrowCircleUp } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { startBackgroundDownload, type DownloaderState } from './backgroundDownload';
import { isBusy, watchBusy } from './busy';
import { startUpdateCheck, useUpdateFinding, type UpdateFinding } from './updateCheck';

interface Banner {
  title: string;
  description: string;
  notes: string;
  download?: string;
}

const BACKGROUND_TEXT = 'Загружаем обновление в фоне';

function bannerOf(finding: UpdateFinding, background: DownloaderState | null): Banner | null {
  if (finding.вид === 'вручную') {
    return { title: `Нужно обновить QUORIN до ${finding.manifest.version}`, description: 'Автообновление появится после этой установки', notes: finding.manifest.notes, download: finding.manifest.url };
  }
  if (finding.вид === 'обновлятор') {
    const phase = background?.phase ?? finding.offer.nativePhase;
    const ready = phase === 'ready';
    const unknown = phase === 'installing' || phase === 'installed' || phase === 'install-unknown';
    return {
      title: `${ready ? 'Готово' : 'Доступно'} обновление QUORIN ${finding.offer.version}`,
      description: unknown
        ? 'Установка уже началась или её результат ещё не подтверждён. Повторно её не запускаем.'
        : ready
          ? 'Обновление готово. Перезапустите QUORIN, чтобы установить.'
          : phase === 'downloading' || phase === 'verifying'
            ? BACKGROUND_TEXT
            : '',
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
  const [background, setBackground] = useState<DownloaderState | null>(null);
  useEffect(() => startUpdateCheck(), []);
  const offer = finding.вид === 'обновлятор' ? finding.offer : null;
  useEffect(() => {
    if (!offer?.background) return;
    const downloader = startBackgroundDownload({ update: offer, storage: sessionStorage, blocked: () => isBusy(), onState: setBackground });
    downloader.setEnabled(!hidden);
    const stopWatching = watchBusy(() => downloader.wake());
    return () => {
      stopWatching();
      downloader.dispose();
    };
  }, [offer, hidden]);
  const banner = bannerOf(finding, background);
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
